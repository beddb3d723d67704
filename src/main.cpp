// velmoran: TOP-10 bulletins from a bulletin-board host's user file.
#include "driver/run.h"

int main(int argc, char** argv) { return driver::Main(argc, argv); }
