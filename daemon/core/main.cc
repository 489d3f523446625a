#include "main_loop.h"

int main() { daemon_main(); }
