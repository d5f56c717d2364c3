#include "startup/startup.h"

int main(int argc, char** argv) { tova_main(argc, argv); }
