/*
 * Hands the command line to Run and exits with its status.
 */
#include "pcsweep.h"

int main(int argc, char** argv) { return pcsweep::Run(argc, argv); }
