#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrinel {

// What a script answered: its text, if it has one, and its raw bytes.
struct ScriptReply {
    std::optional<std::string> stringValue;
    std::vector<std::uint8_t> data;
};

// Runs one script text and waits for its reply. Nothing when the script cannot be made or
// its run fails; the reason is not reported.
class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;
    virtual std::optional<ScriptReply> execute(std::string_view source) = 0;
};

} // namespace tovrinel
