/* What an integrator runs first: a host program in C that uses only the Quorvanex header and
 * library. It starts two simulated devices with the simulator program (a current-protocol device
 * on UDP loopback and a line of old-protocol clocks on a pseudo-terminal), opens a link to each
 * through the exports, calls and identifies a device on each, reads its clock, sets it to the
 * host's time and reads it back. On the line it then calls clocks 1 and 2 alternately and reads
 * each one's identification and clock. Then it uncalls the devices and closes the links.
 *
 *   qv_host_program [path of qv_sim]     (default: qv_sim beside this program) */
#define _GNU_SOURCE
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "deviceapi/quorvanex.h"

/* Host date-times count days since 1899-12-30; 25,569 of them lie before 1970-01-01. */
#define UNIX_EPOCH_DAYS 25569.0
/* The COM port number the old-protocol line is given. */
#define LINE_COM_PORT 1
#define LINE_BAUD 9600
#define LINE_CLOCK_ID 2
/* The clocks called in turn on the line, twice round. */
#define LINE_TURN_CLOCKS 2
static const int32_t kLineTurnClocks[LINE_TURN_CLOCKS] = {1, 2};
#define DEVICE_PORT_CLOCK_ID 1

struct Simulator {
  pid_t pid;
  int input;        /* closing it ends the simulator */
  char where[256];  /* its first line: "udp <address> <port>" or "pty <path>" */
};

static double HostNow(void) {
  const time_t t = time(NULL);
  struct tm tm;
  localtime_r(&t, &tm);
  return (double)timegm(&tm) / 86400.0 + UNIX_EPOCH_DAYS;
}

static void PrintDateTime(const char* what, double value) {
  const time_t seconds = (time_t)((value - UNIX_EPOCH_DAYS) * 86400.0 + 0.5);
  struct tm tm;
  gmtime_r(&seconds, &tm);
  printf("  %-14s%04d-%02d-%02d %02d:%02d:%02d\n", what, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
         tm.tm_min, tm.tm_sec);
}

static int StartSimulator(const char* program, const char* kind, struct Simulator* sim) {
  /* Close-on-exec, so the next simulator does not inherit this one's pipe ends. */
  int to_child[2], from_child[2];
  if (pipe2(to_child, O_CLOEXEC) != 0) return 0;
  if (pipe2(from_child, O_CLOEXEC) != 0) {
    close(to_child[0]);
    close(to_child[1]);
    return 0;
  }
  sim->pid = fork();
  if (sim->pid < 0) return 0;
  if (sim->pid == 0) {
    dup2(to_child[0], STDIN_FILENO);
    dup2(from_child[1], STDOUT_FILENO);
    close(to_child[0]);
    close(to_child[1]);
    close(from_child[0]);
    close(from_child[1]);
    execl(program, program, kind, (char*)NULL);
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  sim->input = to_child[1];
  FILE* out = fdopen(from_child[0], "r");
  int ok = out != NULL && fgets(sim->where, sizeof sim->where, out) != NULL;
  if (out != NULL) fclose(out);
  if (ok) sim->where[strcspn(sim->where, "\r\n")] = '\0';
  return ok;
}

static void StopSimulator(struct Simulator* sim) {
  if (sim->pid <= 0) return;
  close(sim->input);
  waitpid(sim->pid, NULL, 0);
  sim->pid = 0;
}

/* Calls the device, reads its clock, sets it to the host's time and reads it back. */
static int Session(const char* name, int32_t handle, int32_t clock_id) {
  char serial[QV_SERIAL_TEXT_SIZE];
  double clock = 0;
  printf("%s: link handle %d\n", name, handle);
  if (handle == 0) return 0;
  if (!CallClock(handle, clock_id)) {
    printf("  clock %d did not answer\n", clock_id);
    return 0;
  }
  printf("  clock %d called and identified\n", clock_id);
  memset(serial, 0, sizeof serial);
  if (ReadSerial(serial, handle) != 0) printf("  serial        %s\n", serial);
  if (!ReadClockTime(handle, &clock)) {
    printf("  clock read failed\n");
    return 0;
  }
  PrintDateTime("device clock", clock);
  const double now = HostNow();
  PrintDateTime("host clock", now);
  if (!SetClockTime(handle, now) || !ReadClockTime(handle, &clock)) {
    printf("  clock set failed\n");
    return 0;
  }
  PrintDateTime("device clock", clock);
  return 1;
}

/* Calls the line's clocks alternately, twice round, and reads each one's identification and
 * clock; a clock that answers with another clock's identification the second time round is a
 * failure. */
static int AlternateClocks(int32_t handle) {
  char first[LINE_TURN_CLOCKS][256];
  printf("serial line: clocks %d and %d in turn\n", kLineTurnClocks[0], kLineTurnClocks[1]);
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < LINE_TURN_CLOCKS; ++i) {
      const int32_t id = kLineTurnClocks[i];
      char version[256];
      double clock = 0;
      memset(version, 0, sizeof version);
      if (!CallClock(handle, id) || !GetClockVersion(handle, version) || !ReadClockTime(handle, &clock)) {
        printf("  clock %d did not answer\n", id);
        return 0;
      }
      printf("  clock %d: %s\n", id, version);
      PrintDateTime("device clock", clock);
      if (round == 0) {
        snprintf(first[i], sizeof first[i], "%s", version);
      } else if (strcmp(first[i], version) != 0) {
        printf("  clock %d answered as another clock\n", id);
        return 0;
      }
    }
  }
  return 1;
}

int main(int argc, char** argv) {
  char program[PATH_MAX];
  if (argc > 1) {
    snprintf(program, sizeof program, "%s", argv[1]);
  } else {
    ssize_t n = readlink("/proc/self/exe", program, sizeof program - 1);
    if (n <= 0) return 1;
    program[n] = '\0';
    char* slash = strrchr(program, '/');
    snprintf(slash + 1, sizeof program - (size_t)(slash + 1 - program), "qv_sim");
  }
  signal(SIGPIPE, SIG_IGN);
  setvbuf(stdout, NULL, _IOLBF, 0);

  struct Simulator device = {0}, line = {0};
  char address[64];
  unsigned port = 0;
  char pty[200];
  if (!StartSimulator(program, "aeproto-udp", &device) ||
      sscanf(device.where, "udp %63s %u", address, &port) != 2 || !StartSimulator(program, "ascii-line-pty", &line) ||
      sscanf(line.where, "pty %199s", pty) != 1) {
    fprintf(stderr, "the simulator program (%s) could not start its devices\n", program);
    StopSimulator(&device);
    StopSimulator(&line);
    return 1;
  }
  printf("current-protocol device: udp %s:%u\n", address, port);
  printf("old-protocol clocks:     %s as COM%d\n\n", pty, LINE_COM_PORT);
  /* A COM port number names a device path through the settings. */
  char com_setting[32];
  snprintf(com_setting, sizeof com_setting, "QV_SERIAL_COM%d", LINE_COM_PORT);
  setenv(com_setting, pty, 1);

  const int32_t network = OpenClientSocket(address, (int32_t)port);
  const int32_t serial_line = OpenCommPort(LINE_COM_PORT, LINE_BAUD);
  int ok = Session("network device", network, DEVICE_PORT_CLOCK_ID);
  ok = Session("serial line", serial_line, LINE_CLOCK_ID) && ok;
  ok = (serial_line != 0 && AlternateClocks(serial_line)) && ok;

  UnCallClock(serial_line);
  printf("\nclosed: network %d, serial line %d\n", ClosePortHandle(network), ClosePortHandle(serial_line));
  StopSimulator(&device);
  StopSimulator(&line);
  return ok ? 0 : 1;
}
