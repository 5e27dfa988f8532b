// The device for a terminal that is already in raw mode: the ANSI screen's output, and keys
// decoded by the terminal rules, on two file descriptors. It sets no terminal mode and
// handles no signal, so it runs wherever poll, read and write exist: under the terminal
// device (which adds raw mode and the signals) and in a WebAssembly host whose terminal
// widget is raw by nature.
#pragma once

#include "console/key_decoder.hpp"
#include "devices/ansi_screen.hpp"
#include "devices/posix_io.hpp"

namespace x7 {

class AnsiTerminal : public AnsiScreen, private ByteSource {
public:
    AnsiTerminal(int in_fd, int out_fd) : AnsiScreen(out_fd), in_fd_(in_fd) {}

    KeyPoll poll_key() override;
    KeyPoll wait_key() override;
    void pause(long milliseconds) override;
    // A pause that also ends as soon as ready_fd is readable (a followed file that changed);
    // nothing is read from it.
    void pause_until_ready(long milliseconds, int ready_fd);
    void delay(long milliseconds) override;
    long hundredths_since_midnight() override {
        return posix_io::local_hundredths_since_midnight();
    }

    std::string finish() override;  // the read's failure too

protected:
    // Every wait for a key, a pause or a delay also watches this descriptor (-1: none) and
    // calls wake() whenever it is readable, then goes on waiting.
    void set_wake_fd(int fd) { wake_fd_ = fd; }
    virtual void wake() {}
    // From wake(): no more keys come (the terminal hung up); those already read are taken.
    void end_input() { input_ended_ = true; }

private:
    int next_byte(bool continuation) override;
    // Reads what the terminal has within timeout_ms (0: only what is there, negative: wait
    // without limit); false when nothing came, or ready_fd was readable first.
    bool fill(long timeout_ms, int ready_fd = -1);
    // Decodes the bytes the terminal has into the key queue, until the queue is full.
    void decode_ready();
    // One step of the decoder; a key is queued, an unmappable character beeps.
    void decode_one();

    int in_fd_;
    int wake_fd_ = -1;
    KeyDecoder decoder_{KeyRules::terminal};
    KeyQueue keys_;             // keys decoded and not yet taken
    unsigned char input_[256];  // bytes read and not yet decoded: input_[next_, size_)
    std::size_t next_ = 0;
    std::size_t size_ = 0;
    bool input_ended_ = false;  // end of file, hang-up or a read error
    int read_error_ = 0;        // the errno of the failed read, else 0
};

}  // namespace x7
