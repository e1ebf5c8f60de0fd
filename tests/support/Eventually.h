#pragma once

#include <chrono>
#include <functional>

namespace tovrinel::test {

// Checks the condition every few milliseconds until it holds; false if it still does not
// after the margin, which is far longer than any healthy peer needs and only keeps a broken
// test from hanging.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds margin = std::chrono::seconds(20));

} // namespace tovrinel::test
