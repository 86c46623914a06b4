// zqStudio: the model and effects editor.
#include "studio/zqStudio.h"

int main(int argc, char** argv) { return zqstudio_main(argc, argv); }
