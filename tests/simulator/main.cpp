// instrument_simulator: plays an instrument on a pseudo-terminal (prints the device path) or on TCP.
#include "simulator/Simulator.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

namespace {

// The handler does no more than set this flag, whose type is one a signal handler may write; main
// looks at it each time pause returns.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

int Usage() {
    std::cerr
        << "usage: instrument_simulator [--profile FILE] [--family TALISKA|MORVEN] [--pty | --tcp [PORT]]\n"
           "       [--folder DIR] [--baud N] [--fault SPEC]... [--transcript FILE]\n"
           "fault SPEC: kind[:value[:delayMs]][@line=N][@cmd=TEXT][@count=N]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    sim::Options options;
    bool tcp = false;
    int port = 2222;
    std::string transcriptPath;
    std::vector<sim::Fault> faults;
    try {
        for (int i = 1; i < argc; ++i) {
            std::string arg = argv[i];
            // Takes the value that follows an option. It moves i, held by reference, so the loop
            // does not read the value as an option; a missing value throws and ends the program
            // with code 1, not the 2 of the usage text.
            auto next = [&]() -> std::string {
                if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
                return argv[++i];
            };
            if (arg == "--profile") {
                // Loading replaces the whole profile, so a --family given before --profile is lost
                // and one given after it wins.
                options.profile = sim::Profile::Load(next());
            } else if (arg == "--family") {
                options.profile.family = next();
                if (options.profile.IsMorven()) options.profile.commandType = 2;
            } else if (arg == "--pty") {
                tcp = false;
            } else if (arg == "--tcp") {
                tcp = true;
                // The port is taken when the next argument does not start with a dash: "--tcp 4000
                // --baud 9600" listens on 4000, "--tcp --baud 9600" stays on 2222.
                if (i + 1 < argc && argv[i + 1][0] != '-') port = std::stoi(argv[++i]);
            } else if (arg == "--folder") {
                options.folder = next();
            } else if (arg == "--baud") {
                options.baud = std::stoi(next());
            } else if (arg == "--fault") {
                faults.push_back(sim::Fault::Parse(next()));
            } else if (arg == "--transcript") {
                transcriptPath = next();
            } else {
                return Usage();
            }
        }
        auto simulator = tcp ? sim::Simulator::OnTcp(options, static_cast<uint16_t>(port))
                             : sim::Simulator::OnPty(options);
        for (const auto& f : faults)
            simulator->AddFault(f);
        if (tcp) {
            // With "--tcp 0" the port is known only from here; endl flushes it, so a script
            // reading through a pipe has it while the program waits below.
            std::cout << "127.0.0.1:" << simulator->Port() << std::endl;
        } else {
            std::cout << simulator->SlavePath() << std::endl;
        }
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        while (!g_stop)
            pause();
        simulator->Stop();
        if (!transcriptPath.empty()) {
            std::ofstream out(transcriptPath, std::ios::binary);
            // The byte count goes first because the bytes may hold line ends themselves: a lone
            // ACK becomes "< 1", a line end, the byte 0x06 and a line end.
            for (const auto& e : simulator->GetTranscript().Entries())
                out << (e.direction == sim::Direction::FromPc ? "> " : "< ") << e.bytes.size() << '\n'
                    << e.bytes << '\n';
        }
    } catch (const std::exception& e) {
        std::cerr << "instrument_simulator: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
