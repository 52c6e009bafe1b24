// soundsynth: turns sound recipes (JSON) into 16-bit mono WAV clips at build time.
//
//   soundsynth <recipe-folder> <output-folder>
//
// Every <name>.json in the recipe folder becomes <output-folder>/<name>.wav.
// A recipe is a list of layers mixed into one buffer:
//   {"length": s, "gain": g, "loop": bool, "seed": n, "layers": [ ... ]}
// Layer kinds (all times in seconds, frequencies in Hz, gains linear):
//   tone   {"wave": sine|square|triangle|saw, "freq", "freqEnd", "start",
//           "duration", "gain", "vibrato": [rateHz, depthSemitones], "env"}
//   chord  like tone with "notes": ["C5","E5","G5"] (or "freqs": [...])
//   noise  {"start", "duration", "gain", "env", "filter": {"type": lowpass|
//           highpass|bandpass, "cutoff", "cutoffEnd", "q"}}
//   seq    {"bpm", "step" (beats per step), "wave", "gain", "env",
//           "notes": "C4 E4 - G4 . ..." ("-" holds the previous note,
//           "." is a rest), "start", "repeat"}
// "env" is {"a","d","s","r"}: attack, decay, sustain level, release.
// A looping clip must be a whole number of beats long; the tool fades its
// first and last few milliseconds so the seam has no click.
//
// The generator is deterministic: the same recipe always gives the same bytes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
using Json = nlohmann::json;

struct Envelope {
    double a = 0.005, d = 0.05, s = 0.7, r = 0.05;
};

Envelope ReadEnvelope(const Json& j) {
    Envelope e;
    if (!j.is_object()) return e;
    e.a = j.value("a", e.a);
    e.d = j.value("d", e.d);
    e.s = j.value("s", e.s);
    e.r = j.value("r", e.r);
    return e;
}

// Level of an ADSR envelope at time t into a note of the given length; the
// release starts at `length` and the note is silent after length + r.
double EnvelopeAt(const Envelope& e, double t, double length) {
    auto held = [&](double x) {
        if (x < e.a) return e.a > 0 ? x / e.a : 1.0;
        x -= e.a;
        if (x < e.d) return 1.0 - (1.0 - e.s) * (e.d > 0 ? x / e.d : 1.0);
        return e.s;
    };
    if (t < 0) return 0;
    if (t < length) return held(t);
    double rt = t - length;
    if (rt >= e.r) return 0;
    return held(length) * (1.0 - rt / e.r);
}

double Wave(const std::string& kind, double phase) {
    double p = phase - std::floor(phase);
    if (kind == "square") return p < 0.5 ? 0.6 : -0.6;
    if (kind == "triangle") return 4.0 * std::fabs(p - 0.5) - 1.0;
    if (kind == "saw") return (2.0 * p - 1.0) * 0.7;
    return std::sin(2 * kPi * p);
}

double NoteFrequency(const std::string& note) {
    static const std::map<char, int> base{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                          {'G', 7}, {'A', 9}, {'B', 11}};
    if (note.size() < 2 || !base.count(note[0])) throw std::runtime_error("bad note '" + note + "'");
    int semis = base.at(note[0]);
    size_t i = 1;
    if (note[i] == '#') {
        ++semis;
        ++i;
    } else if (note[i] == 'b') {
        --semis;
        ++i;
    }
    int octave = std::stoi(note.substr(i));
    int midi = (octave + 1) * 12 + semis;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

struct Clip {
    std::vector<double> samples;
    void Add(size_t i, double v) {
        if (i < samples.size()) samples[i] += v;
    }
};

// One voice: a wave with an optional glide from freq to freqEnd and vibrato.
void RenderTone(Clip& clip, const std::string& wave, double f0, double f1, double start, double duration,
                double gain, const Envelope& env, double vibRate, double vibDepth) {
    double total = duration + env.r;
    size_t first = static_cast<size_t>(std::max(0.0, start) * kRate);
    size_t count = static_cast<size_t>(total * kRate);
    double phase = 0;
    for (size_t n = 0; n < count; ++n) {
        double t = static_cast<double>(n) / kRate;
        double k = duration > 0 ? std::min(1.0, t / duration) : 1.0;
        double f = f0 * std::pow(f1 / f0, k);  // exponential glide sounds even
        if (vibDepth != 0) f *= std::pow(2.0, vibDepth / 12.0 * std::sin(2 * kPi * vibRate * t));
        phase += f / kRate;
        clip.Add(first + n, gain * EnvelopeAt(env, t, duration) * Wave(wave, phase));
    }
}

// A state-variable filter, retuned every sample so the cutoff can sweep.
struct Filter {
    std::string type;
    double low = 0, band = 0;
    double Process(double in, double cutoff, double q) {
        double f = 2.0 * std::sin(kPi * std::min(cutoff, kRate / 6.0) / kRate);
        double damp = 1.0 / std::max(0.5, q);
        double high = in - low - damp * band;
        band += f * high;
        low += f * band;
        if (type == "lowpass") return low;
        if (type == "highpass") return high;
        if (type == "bandpass") return band;
        return in;
    }
};

void RenderNoise(Clip& clip, const Json& layer, std::mt19937& rng) {
    double start = layer.value("start", 0.0);
    double duration = layer.value("duration", 0.1);
    double gain = layer.value("gain", 0.5);
    Envelope env = ReadEnvelope(layer.value("env", Json::object()));
    Json fj = layer.value("filter", Json::object());
    Filter filter{fj.value("type", std::string("none"))};
    double c0 = fj.value("cutoff", 2000.0);
    double c1 = fj.value("cutoffEnd", c0);
    double q = fj.value("q", 0.7);
    std::uniform_real_distribution<double> white(-1.0, 1.0);
    size_t first = static_cast<size_t>(start * kRate);
    size_t count = static_cast<size_t>((duration + env.r) * kRate);
    for (size_t n = 0; n < count; ++n) {
        double t = static_cast<double>(n) / kRate;
        double k = duration > 0 ? std::min(1.0, t / duration) : 1.0;
        double cutoff = c0 * std::pow(c1 / c0, k);
        double v = filter.Process(white(rng), cutoff, q);
        clip.Add(first + n, gain * EnvelopeAt(env, t, duration) * v);
    }
}

std::vector<std::string> Split(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// A step sequencer: one token per step; chords are written "C4+E4+G4".
void RenderSequence(Clip& clip, const Json& layer) {
    double bpm = layer.value("bpm", 120.0);
    double stepBeats = layer.value("step", 0.5);
    double stepSeconds = 60.0 / bpm * stepBeats;
    double start = layer.value("start", 0.0);
    int repeat = layer.value("repeat", 1);
    std::string wave = layer.value("wave", std::string("triangle"));
    double gain = layer.value("gain", 0.3);
    double gate = layer.value("gate", 0.8);  // fraction of the held time before release
    Envelope env = ReadEnvelope(layer.value("env", Json::object()));
    std::vector<std::string> steps = Split(layer.value("notes", std::string()));
    for (int r = 0; r < repeat; ++r) {
        double base = start + r * stepSeconds * static_cast<double>(steps.size());
        for (size_t i = 0; i < steps.size(); ++i) {
            const std::string& token = steps[i];
            if (token == "-" || token == ".") continue;
            size_t held = 1;
            while (i + held < steps.size() && steps[i + held] == "-") ++held;
            double length = stepSeconds * static_cast<double>(held) * gate;
            std::stringstream parts(token);
            for (std::string note; std::getline(parts, note, '+');) {
                double f = NoteFrequency(note);
                RenderTone(clip, wave, f, f, base + stepSeconds * static_cast<double>(i), length, gain, env,
                           0, 0);
            }
        }
    }
}

void RenderLayer(Clip& clip, const Json& layer, std::mt19937& rng) {
    std::string type = layer.value("type", std::string("tone"));
    Envelope env = ReadEnvelope(layer.value("env", Json::object()));
    double start = layer.value("start", 0.0);
    double duration = layer.value("duration", 0.1);
    double gain = layer.value("gain", 0.5);
    std::string wave = layer.value("wave", std::string("sine"));
    double vibRate = 0, vibDepth = 0;
    if (layer.contains("vibrato")) {
        vibRate = layer["vibrato"].at(0).get<double>();
        vibDepth = layer["vibrato"].at(1).get<double>();
    }
    if (type == "tone") {
        double f0 = layer.contains("note") ? NoteFrequency(layer["note"].get<std::string>())
                                           : layer.value("freq", 440.0);
        double f1 = layer.value("freqEnd", f0);
        RenderTone(clip, wave, f0, f1, start, duration, gain, env, vibRate, vibDepth);
    } else if (type == "chord") {
        std::vector<double> freqs;
        for (const auto& n : layer.value("notes", Json::array()))
            freqs.push_back(NoteFrequency(n.get<std::string>()));
        for (const auto& f : layer.value("freqs", Json::array())) freqs.push_back(f.get<double>());
        double glide = layer.value("glide", 1.0);  // frequency ratio reached at the end
        double each = freqs.empty() ? 0 : gain / std::sqrt(static_cast<double>(freqs.size()));
        for (double f : freqs)
            RenderTone(clip, wave, f, f * glide, start, duration, each, env, vibRate, vibDepth);
    } else if (type == "noise") {
        RenderNoise(clip, layer, rng);
    } else if (type == "seq") {
        RenderSequence(clip, layer);
    } else {
        throw std::runtime_error("unknown layer type '" + type + "'");
    }
}

void WriteWav(const std::filesystem::path& path, const std::vector<std::int16_t>& pcm) {
    auto u32 = [](std::ofstream& o, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) o.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [](std::ofstream& o, std::uint16_t v) {
        o.put(static_cast<char>(v & 0xff));
        o.put(static_cast<char>(v >> 8));
    };
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        std::uint32_t bytes = static_cast<std::uint32_t>(pcm.size() * 2);
        o.write("RIFF", 4);
        u32(o, 36 + bytes);
        o.write("WAVEfmt ", 8);
        u32(o, 16);
        u16(o, 1);  // PCM
        u16(o, 1);  // mono
        u32(o, kRate);
        u32(o, kRate * 2);
        u16(o, 2);
        u16(o, 16);
        o.write("data", 4);
        u32(o, bytes);
        for (std::int16_t s : pcm) u16(o, static_cast<std::uint16_t>(s));
        if (!o) throw std::runtime_error("cannot write " + tmp.string());
    }
    std::filesystem::rename(tmp, path);
}

std::vector<std::int16_t> Synthesize(const Json& recipe) {
    double length = recipe.at("length").get<double>();
    bool loop = recipe.value("loop", false);
    Clip clip;
    clip.samples.assign(static_cast<size_t>(std::llround(length * kRate)), 0.0);
    std::mt19937 rng(recipe.value("seed", 1u));
    for (const auto& layer : recipe.at("layers")) RenderLayer(clip, layer, rng);

    // Normalise to the recipe's gain so every clip sits at a known loudness.
    double peak = 0;
    for (double v : clip.samples) peak = std::max(peak, std::fabs(v));
    double gain = recipe.value("gain", 0.8);
    double scale = peak > 0 ? gain / peak : 0;
    // Edge fades: 3 ms for one-shots (no click at the cut), 10 ms for loops.
    size_t fade = static_cast<size_t>((loop ? 0.010 : 0.003) * kRate);
    fade = std::min(fade, clip.samples.size() / 2);
    std::vector<std::int16_t> pcm(clip.samples.size());
    for (size_t i = 0; i < pcm.size(); ++i) {
        double v = clip.samples[i] * scale;
        if (i < fade) v *= static_cast<double>(i) / static_cast<double>(fade);
        size_t fromEnd = pcm.size() - 1 - i;
        if (fromEnd < fade) v *= static_cast<double>(fromEnd) / static_cast<double>(fade);
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
    }
    return pcm;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: soundsynth <recipe-folder> <output-folder>\n";
        return 2;
    }
    std::filesystem::path src = argv[1], out = argv[2];
    std::filesystem::create_directories(out);
    std::vector<std::filesystem::path> recipes;
    for (const auto& entry : std::filesystem::directory_iterator(src))
        if (entry.path().extension() == ".json") recipes.push_back(entry.path());
    std::sort(recipes.begin(), recipes.end());
    int failures = 0;
    for (const auto& path : recipes) {
        try {
            std::ifstream in(path);
            Json recipe = Json::parse(in);
            WriteWav(out / (path.stem().string() + ".wav"), Synthesize(recipe));
        } catch (const std::exception& e) {
            std::cerr << "soundsynth: " << path.string() << ": " << e.what() << "\n";
            ++failures;
        }
    }
    std::cout << "soundsynth: " << recipes.size() - failures << " clips written to " << out.string() << "\n";
    return failures == 0 ? 0 : 1;
}
