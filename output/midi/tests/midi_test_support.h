// Helpers of the MIDI writer's tests: a fixture on the output fixture with the writer's settings and its
// random source fixed, a small reader of the bytes written (our own view for the assertions), and the
// outside readers (mido, timidity).
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "output/midi/midi_file_writer.h"
#include "output/midi/playback_timing.h"
#include "output/tests/output_test_support.h"

namespace midi_test {

using namespace output_test;

// One event with its tick counted from the start of the track. The status keeps the channel in its
// low nibble, meta is -1 unless the status is 0xFF, and data leaves out status, type and length
// bytes.
struct MidiEvent {
    long tick;
    int status;  // 0xFF for meta events
    int meta;
    std::vector<uint8_t> data;
};

// The channel counts from 1. An off of -1 means that no note-off was found for the note.
struct MidiNote {
    long on;
    long off;
    int channel;
    int key;
    int velocity;
};

// The header fields stay at -1 and the track list stays empty when ParseMidi refuses the bytes, so
// a failed write shows up in the assertions. Track 0 is the conductor's.
struct MidiFile {
    int format = -1;
    int tracks = -1;
    int division = -1;
    std::vector<std::vector<MidiEvent>> track;
    std::vector<std::string> names;  // FF 03 of each track

    // Notes of one track (1 = the first instrument track), paired first-on first-off.
    std::vector<MidiNote> Notes(size_t t) const {
        std::vector<MidiNote> notes;
        // For each channel and key, the places in notes that still wait for their end. Places and
        // not pointers, because notes may move in memory as it grows. Key 60 on at 0 and 100, off
        // at 150 and 200, gives the notes 0 to 150 and 100 to 200.
        std::map<std::pair<int, int>, std::vector<size_t>> open;
        for (const MidiEvent& e : track.at(t)) {
            if ((e.status & 0xF0) != 0x90 && (e.status & 0xF0) != 0x80) {
                continue;
            }
            const int channel = (e.status & 0x0F) + 1;
            const std::pair<int, int> k{channel, e.data[0]};
            // A note-on with velocity 0 is a note-off by the MIDI standard and takes the branch
            // below. An off with nothing open is passed over.
            if ((e.status & 0xF0) == 0x90 && e.data[1] > 0) {
                open[k].push_back(notes.size());
                notes.push_back({e.tick, -1, channel, e.data[0], e.data[1]});
            } else if (!open[k].empty()) {
                notes[open[k].front()].off = e.tick;
                open[k].erase(open[k].begin());
            }
        }
        return notes;
    }
    std::vector<MidiEvent> Meta(size_t t, int type) const {
        std::vector<MidiEvent> out;
        for (const MidiEvent& e : track.at(t)) {
            if (e.status == 0xFF && e.meta == type) {
                out.push_back(e);
            }
        }
        return out;
    }
};

// Seven bits a byte, highest first; a set top bit means that another byte follows. 81 00 reads as
// (1 << 7) | 0 = 128. The position moves past the bytes read, and reading ends with the buffer or
// after five bytes.
inline uint32_t ReadVar(const std::vector<uint8_t>& b, size_t* at) {
    uint32_t v = 0;
    for (int i = 0; i < 5 && *at < b.size(); ++i) {
        const uint8_t c = b[(*at)++];
        v = (v << 7) | (c & 0x7F);
        if ((c & 0x80) == 0) {
            break;
        }
    }
    return v;
}

inline MidiFile ParseMidi(const std::vector<uint8_t>& b) {
    MidiFile f;
    // The header chunk is 14 bytes: tag, length and the three 16-bit fields read below, high byte
    // first.
    if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd") {
        return f;
    }
    f.format = b[8] << 8 | b[9];
    f.tracks = b[10] << 8 | b[11];
    f.division = b[12] << 8 | b[13];
    size_t at = 14;
    while (at + 8 <= b.size()) {
        const size_t length =
            static_cast<size_t>(b[at + 4]) << 24 | b[at + 5] << 16 | b[at + 6] << 8 | b[at + 7];
        size_t p = at + 8;
        // A length that runs past the file is cut to the bytes that are there.
        const size_t end = std::min(b.size(), p + length);
        std::vector<MidiEvent> events;
        std::string name;
        long tick = 0;
        int running = 0;
        while (p < end) {
            // The file stores the distance from the event before; the sum makes each tick
            // absolute.
            tick += ReadVar(b, &p);
            // Running status: a byte without the top bit is already the first data byte, so it is
            // not consumed and the last channel status applies again.
            int status = b[p];
            if (status & 0x80) {
                ++p;
            } else {
                status = running;
            }
            MidiEvent e{tick, status, -1, {}};
            if (status == 0xFF) {
                e.meta = b[p++];
                const uint32_t n = ReadVar(b, &p);
                e.data.assign(b.begin() + p, b.begin() + std::min(end, p + n));
                p += n;
                if (e.meta == 3) {
                    name.assign(e.data.begin(), e.data.end());
                }
            } else if (status == 0xF0) {
                const uint32_t n = ReadVar(b, &p);
                e.data.assign(b.begin() + p, b.begin() + std::min(end, p + n));
                p += n;
            } else {
                // Only channel messages set the running status; meta and F0 events leave it as it
                // was.
                running = status;
                // Programme change (Cx) and channel pressure (Dx) carry one data byte, the other
                // channel messages two. A wrong count here would throw off the reading of
                // everything behind it in the track.
                const int count = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
                e.data.assign(b.begin() + p, b.begin() + std::min(end, p + count));
                p += count;
            }
            events.push_back(e);
        }
        f.track.push_back(events);
        f.names.push_back(name);
        // The next chunk starts where the length says, wherever the last event ended.
        at = end;
    }
    return f;
}

inline uint32_t FixedRandom() {
    return 3;  // (3 % 8 + 1) / 2 - 2 = 0: no random spread
}

// Reports that no place was found and leaves the output argument untouched.
inline bool NoLocation(int32_t, int32_t, int32_t, PlaybackItemPlace*) {
    return false;
}

// Settings, random source and locator are global to the process. The fixture sets them before each
// test and undoes them afterwards, so a test may change the settings freely without affecting the
// next.
class MidiTest : public OutputTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the MIDI state is changed only
        // while the base is in place.
        OutputTest::SetUp();
        MidiWriterSettings = MidiWriterSettingsRecord();
        MidiWriter_SetRandom(FixedRandom);
        PlaybackTiming_SetLocator(NoLocation);
    }
    void TearDown() override {
        MidiWriter_SetRandom(nullptr);
        PlaybackTiming_SetLocator(nullptr);
        MidiWriterSettings = MidiWriterSettingsRecord();
        OutputTest::TearDown();
    }

    // Within the fixture this method hides the type of the same name, which is why tests have to
    // write output_test::Bytes.
    std::vector<uint8_t> Bytes(bool forPlayback = false) {
        std::vector<uint8_t> bytes;
        // EXPECT and not ASSERT, since ASSERT can't be used in a method that returns a value. The
        // error text may be null, and streaming a null char pointer is undefined, hence the empty
        // string.
        EXPECT_TRUE(WriteScoreMidiToBytes(&bytes, nullptr, nullptr, nullptr, forPlayback, nullptr))
            << (LastMidiExportError() ? LastMidiExportError() : "");
        return bytes;
    }
    MidiFile Write(bool forPlayback = false) { return ParseMidi(Bytes(forPlayback)); }
    // One stave of the items given, in 4/4 on the treble clef unless the items say otherwise.
    MidiFile WriteStave(const output_test::Bytes& items, bool forPlayback = false) {
        // MakeStave has to come first: Write exports whatever score is currently set up.
        MakeStave(items);
        return Write(forPlayback);
    }
};

// Error output is merged into the text, so a failing tool's message can be shown by the assertion.
// The status is what pclose returns, 0 for a command that ended with success, or -1 if the pipe
// could not be opened.
inline std::string RunCommand(const std::string& command, int* status) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::string text;
    if (pipe == nullptr) {
        *status = -1;
        return text;
    }
    char buffer[512];
    // Reads to the end before closing; a line longer than the buffer arrives in pieces and is
    // joined again.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        text += buffer;
    }
    *status = pclose(pipe);
    return text;
}

// mido reads the file: it must be format 1 at 256 ticks a beat with every note-on matched by its off on
// the same channel and key. Answers mido's summary: "tempos: a,b,...".
inline std::string MidoCheck(const std::vector<std::string>& paths, int* status) {
    // held counts the open notes for each channel and key: an off at count 0 or a count left over
    // at the end of a track fails. A failed assert ends Python with a nonzero status, and its
    // message lands in the returned text. One tempo line is printed for each file.
    const std::string script =
        "import sys, mido\n"
        "for path in sys.argv[1:]:\n"
        "  f = mido.MidiFile(path)\n"
        "  assert f.type == 1, (path, f.type)\n"
        "  assert f.ticks_per_beat == 256, (path, f.ticks_per_beat)\n"
        "  tempos = []\n"
        "  for t in f.tracks:\n"
        "    held = {}\n"
        "    for m in t:\n"
        "      if m.type == 'set_tempo': tempos.append(m.tempo)\n"
        "      k = (getattr(m, 'channel', -1), getattr(m, 'note', -1))\n"
        "      if m.type == 'note_on' and m.velocity > 0: held[k] = held.get(k, 0) + 1\n"
        "      elif m.type == 'note_off' or m.type == 'note_on':\n"
        "        assert held.get(k, 0) > 0, '%s: off without on %r' % (path, k)\n"
        "        held[k] -= 1\n"
        "    assert all(v == 0 for v in held.values()), '%s: unmatched on %r' % (path, held)\n"
        "  print('tempos:' + ','.join(str(x) for x in tempos))\n";
    // The script is written beside the first file, so the list must not be empty.
    const std::string scriptPath = paths.front() + ".check.py";
    WriteFile(scriptPath, script);
    std::string command = "/usr/bin/python3 '" + scriptPath + "'";
    for (const std::string& path : paths) {
        // The quotes keep a name with a space, such as "play order.mid", in one argument.
        command += " '" + path + "'";
    }
    return RunCommand(command, status);
}

inline std::string MidoCheck(const std::string& path, int* status) {
    return MidoCheck(std::vector<std::string>{path}, status);
}

inline bool TimidityRenders(const std::string& path) {
    int status = 0;
    // -Ow makes timidity write a WAV file, placed beside the MIDI file, instead of playing the
    // sound.
    const std::string output = RunCommand("timidity -Ow -o '" + path + ".wav' '" + path + "'", &status);
    EXPECT_EQ(status, 0) << output;
    std::FILE* wav = std::fopen((path + ".wav").c_str(), "rb");
    if (wav == nullptr) {
        return false;
    }
    std::fseek(wav, 0, SEEK_END);
    const long size = std::ftell(wav);
    std::fclose(wav);
    // A plain WAV header takes 44 bytes, so a larger file holds samples. A good exit status alone
    // would not show that something was rendered.
    return status == 0 && size > 44;
}

}  // namespace midi_test
