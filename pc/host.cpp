#include "pc/host.h"

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/program.h"

namespace {
// Without a host (unit tests that feed the buffer themselves) a ReadKey on an
// empty buffer could never return: end the run the way a used-up script does.
class NoHost : public Host {
 public:
  void WaitForKey() override {
    ConsoleWriteLn("ReadKey with an empty keyboard buffer and no host to type");
    Halt(99);
  }
};
NoHost noHost;
Host* current = &noHost;
}  // namespace

void SetHost(Host* host) {
  current = host ? host : &noHost;
  WakeHostAt(0);  // a new host hears of every move until it says otherwise
}
Host& CurrentHost() { return *current; }
