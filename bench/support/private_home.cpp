// Every benchmark program runs in a home of its own: the object below is
// made before any other static object of the program (and so before main),
// and removed after the last of them is gone. Nothing a benchmark builds can
// then read or change the files of whoever runs it.
#include "support/private_home.hpp"

namespace {

[[gnu::init_priority(101)]] const support::PrivateHome home;

}  // namespace
