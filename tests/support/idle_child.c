/* An idle Windows process that makes a machine bigger, for the big-machine
 * test and the benchmarks: it sleeps for the seconds given on its command
 * line (default 600) and exits. */
#include <windows.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  int seconds = argc > 1 ? atoi(argv[1]) : 600;
  Sleep((DWORD)seconds * 1000);
  return 0;
}
