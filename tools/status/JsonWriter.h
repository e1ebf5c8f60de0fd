#pragma once

#include <string>
#include <string_view>

namespace tovrinel {

// Builds one JSON text. The caller writes keys and values in order; commas are placed here.
class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);

    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(bool flag);
    void value(long long number);
    void value(int number) { value(static_cast<long long>(number)); }
    void value(double number);
    void null();

    const std::string& text() const { return out_; }

private:
    void separate();

    std::string out_;
    bool needsComma_ = false;
};

} // namespace tovrinel
