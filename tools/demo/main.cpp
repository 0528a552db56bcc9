#include <iostream>
#include <string>
#include <vector>

#include "ComandoDemo.h"

// Passes the arguments after the program name to ComandoDemo and returns its exit code.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return sped::demo::ComandoDemo(std::move(args), std::cout, std::cerr).execute();
}
