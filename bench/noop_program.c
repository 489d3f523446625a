/* A program that does nothing, linked statically: what the start benchmark
 * puts at the VPN programs' paths to time the daemon's own part of running
 * them (fork, exec, wait) without a shell's start. */
int main(void) { return 0; }
