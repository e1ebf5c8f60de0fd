#pragma once

#include <functional>

class QApplication;

namespace tovrinel::test {

// The one Qt application of the test program, made on first use on the harness's display and
// kept to the end of the process (Qt allows only one per process).
QApplication& qtTestApplication();

// Runs the event loop until done() holds; false if it still does not after the safety
// margin, which is far longer than any test needs and only stops a broken test hanging.
bool processEventsUntil(const std::function<bool()>& done, double marginSeconds = 20);

} // namespace tovrinel::test
