#include "world/target_list.h"

int32_t& target_list_count() {
    static int32_t count = -1;
    return count;
}
