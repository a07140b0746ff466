// The process-wide debug stream: an output stream whose buffer, on every flush, hands its text to the
// debug output when the debug switch is on and then empties itself. The switch is off unless set.
#pragma once

#include <ostream>
#include <sstream>
#include <string>

// The debug output routine: discards the text.
void DebugStream_Output(const std::string& text);
void DebugStream_SetEnabled(bool on);
bool DebugStream_Enabled();

template <typename CharT>
class basic_debug_stringbuf : public std::basic_stringbuf<CharT> {
public:
    basic_debug_stringbuf() : std::basic_stringbuf<CharT>(std::ios_base::in | std::ios_base::out) {}
    ~basic_debug_stringbuf() override { sync(); }

protected:
    int sync() override {
        if (DebugStream_Enabled()) {
            const std::basic_string<CharT> text = this->str();
            DebugStream_Output(std::string(text.begin(), text.end()));
        }
        this->str(std::basic_string<CharT>());
        return 0;
    }
};

// Holds the buffer in a base class of its own, so that it is made before the stream that uses it and
// outlives it (its last synchronisation runs after the stream has gone).
template <typename CharT>
struct DebugBufferHolder {
    basic_debug_stringbuf<CharT> buffer;
};

template <typename CharT>
class basic_dostream : private DebugBufferHolder<CharT>, public std::basic_ostream<CharT> {
public:
    basic_dostream() : std::basic_ostream<CharT>(&this->buffer) {}
    ~basic_dostream() override = default;
    basic_debug_stringbuf<CharT>* rdbuf() { return &this->buffer; }
};

using dostream = basic_dostream<char>;

// The global instance, made at start-up and destroyed at exit.
extern dostream g_DebugStream;
