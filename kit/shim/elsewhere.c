/* A library that defines none of the platform's calls itself: it depends on
 * the minimal library, whose calls a lookup through it finds. Asked to check
 * this file, the kit must refuse, naming both: the calls it would check come
 * from another one. */
int kit_shim_marker(void);
int kit_shim_marker(void) { return 0; }
