#pragma once

#include <QString>

// What the bench asks the sound server about itself, through its command-line
// tools (pactl, pw-dump), as a user would.

namespace bench {

// "pulseaudio 16.1" or "PipeWire 0.3.65 (pulse server 15.0.0)".
QString serverName();

// The sample format of the sink, as pactl lists it: "float32le 2ch 48000Hz".
QString sinkFormat(const QByteArray& sink);

// PulseAudio's null sink: the configured latency, the block it mixes ahead.
double pulseBlockSeconds();

// PipeWire: the graph's quantum now, from what the running nodes ask for,
// clamped and rounded as the server does; 0 when it cannot be read.
struct Quantum {
    int samples = 0;
    int rate = 0;
    double seconds() const { return rate > 0 ? double(samples) / rate : 0; }
};
Quantum pipewireQuantum();

} // namespace bench
