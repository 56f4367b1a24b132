/*
 * Hands the arguments to the start-up routine and returns its exit code.
 */
#include "startup.h"

int main(int argc, char** argv) {
    return korvexstart::run(argc, argv);
}
