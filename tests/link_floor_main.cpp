// The program each floor's link check builds: the floor's library is linked whole beside it, with
// only the floors beneath it, so any symbol the floor uses from a higher floor is left undefined
// and the link fails naming it (tests/CMakeLists.txt, LayersTest.LinkFloors).
int main() { return 0; }
