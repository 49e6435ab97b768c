#pragma once
// The instrument double: plays a classic or a Morven instrument on a pseudo-terminal or on TCP 127.0.0.1.
// It paces the link as the instruments do (XON when ready, XOFF when it took a line, ACK or NAK, the answer
// after the ACK), answers from a profile and a command table, rebuilds firmware images from HEX and S-record
// lines, serves and stores files in a folder, and can misbehave on request (faults). Every byte both ways is
// kept in a transcript.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sim {

inline constexpr char kXon = 0x11;
inline constexpr char kXoff = 0x13;
inline constexpr char kAck = 0x06;
inline constexpr char kNak = 0x15;
inline constexpr char kCr = 0x0D;

// What the instrument is. Loaded from a profile file of "key = value" lines ('#' starts a comment); values
// may carry \r, \n, \t, \\ and \xHH escapes.
//   family, command_type, name, serial, version, id, idext, boot_mode (0/1)
//   access = <code>          an access code the instrument accepts (any number of lines)
//   answer <command> = <v>   the value answered to exactly <command> (overrides the built-in queries)
//   ack <prefix>             commands starting with <prefix> are accepted without an answer
//   module = <type answer>, <name>, <version>[, boot]   one module, by index from 0 (any number of lines)
struct Module {
    std::string typeAnswer; // the answer to "*?IDA" + index: the type in two hexadecimal characters
    std::string name;
    std::string version;
    bool boot = false;

    static Module Parse(std::string_view value); // throws std::runtime_error
};

struct Profile {
    std::string family = "TALISKA";
    int commandType = 0;
    std::string name = "TALISKA-HD";
    std::string serial = "123";
    std::string version = "1.02.3";
    std::string id = "60.00000001.0005";
    std::string idext = "EXT00000000";
    bool bootMode = false;
    std::vector<std::string> accessCodes;
    std::map<std::string, std::string> answers;
    std::vector<std::string> acks;
    std::vector<Module> modules;

    bool IsMorven() const;
    static Profile Parse(std::string_view text); // throws std::runtime_error naming the bad line
    static Profile Load(const std::filesystem::path& path);
};

// A misbehaviour. It fires on the lines that match: `line` (index of the command line received, from 0)
// and/or `command` (text the line holds); neither set means every line. `count` limits how often it fires
// (-1: always).
enum class FaultKind {
    NoXon,      // no ready XON before the matching line index (or after the matching command's exchange)
    NoXoff,     // the line is taken but nothing is answered; the instrument is ready again
    NoVerdict,  // XOFF, then silence: neither ACK nor NAK
    Nak,        // XOFF, then NAK
    Silence,    // nothing at all, and no XON until the next line arrives
    Garbage,    // `value` garbage bytes before the XOFF
    Split,      // everything after the XOFF goes out in chunks of `value` bytes, `delayMs` apart
    Disconnect, // the link drops after `value` bytes of the reply (pty: the device vanishes)
    Length,     // file answers announce the length `value` in their header, whatever the file holds
    BadCheck,   // frame `value` (from 0) of the line's upload or download: a damaged check byte (upload: NAK)
    CutFrames,  // the download's frames stop after `value` of their bytes; the unit gives up and idles (with
                // `delayMs`: XONs every `delayMs`, one and two at a time in turn, as an adapter groups them)
    PauseFrames, // the download's frames pause `delayMs` after `value` of their bytes, then go on
    HoldFrames, // the line holds back `delayMs` before byte `value` of the download's frames, then hands over
                // in one write what it would have brought meanwhile
    Pace,       // after the XOFF everything goes out at `value` baud on either link, 1 to `delayMs` (3 when
                // 0) bytes a write
    Apart,      // the XOFF, the verdict with its answer, and the ready XON go out in three writes, `value` ms
                // apart
    Late,       // the line is taken `value` ms late: its XOFF and all after it come that long after its CR
};

struct Fault {
    FaultKind kind = FaultKind::Nak;
    std::string command;
    int line = -1;
    int count = -1;
    long long value = 0;
    int delayMs = 0;

    // "kind[:value[:delayMs]][@line=N][@cmd=TEXT][@count=N]", e.g. "nak@cmd=*?VE", "split:3:20",
    // "disconnect:2000@line=4". Kinds: noxon noxoff noverdict nak silence garbage split disconnect length
    // badcheck cutframes pauseframes holdframes pace apart.
    static Fault Parse(std::string_view spec); // throws std::runtime_error
};

enum class Direction { ToPc, FromPc };

struct TranscriptEntry {
    Direction direction;
    std::string bytes;
    // The instrument's bytes: just before the first of them went out; the program's: when the double read the
    // first. The program can neither read the one before nor send the other after it, so a pause of the
    // program's measured from an instrument's entry to a later program's entry is never shorter than it was.
    std::chrono::steady_clock::time_point at;
};

class Transcript {
public:
    void Append(Direction direction, std::string_view bytes,
                std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now());
    std::vector<TranscriptEntry> Entries() const;
    std::string FromPc() const { return Joined(Direction::FromPc); } // every byte the program sent, in order
    std::string ToPc() const { return Joined(Direction::ToPc); }     // every byte the instrument sent
    void Clear();

private:
    std::string Joined(Direction direction) const;
    mutable std::mutex m_lock;
    std::vector<TranscriptEntry> m_entries;
};

class Session;

struct Request {
    std::string line; // without its CR
    int index = 0;    // command lines received before this one
};

// What a handler answers: ACK or NAK, the bytes sent after the ACK, and an optional phase that runs after
// them (file frames, block uploads) with the session to itself.
struct Reply {
    bool ack = true;
    std::string answer;
    std::function<void(Session&)> then;
};

using Handler = std::function<Reply(Session&, const Request&)>;

// One command of the table. `prefix` entries match lines that start with `text`, the longest first; the
// others match the whole line. A `late` entry's handler runs before the XOFF: a unit that takes its time to
// take the line, whose XOFF, verdict and answer all come once the handler returns.
struct CommandEntry {
    std::string text;
    bool prefix = false;
    Handler handler;
    bool late = false;
};

struct Options {
    Profile profile;
    std::filesystem::path folder; // files served to "*?FL"/"*?CV"/"*?FILE" and stored by uploads
    int baud = 0;                 // pty: pace the output to this rate (0: as fast as possible)
    int byteTimeoutMs = 5000;     // how long a block or a frame acknowledgement is awaited
    std::vector<Fault> faults;    // in force before the first XON goes out
};

class Simulator {
public:
    // A pseudo-terminal; SlavePath() names the device the program opens.
    static std::unique_ptr<Simulator> OnPty(Options options);
    // TCP 127.0.0.1:port (0: an ephemeral port, see Port()). Serves one connection at a time.
    static std::unique_ptr<Simulator> OnTcp(Options options, uint16_t port = 2222);
    ~Simulator();

    const std::string& SlavePath() const { return m_slavePath; }
    uint16_t Port() const { return m_port; }
    void Stop();

    void AddFault(const Fault& fault);
    void ClearFaults();
    // Adds or replaces a command of the table.
    void AddCommand(CommandEntry entry);
    Transcript& GetTranscript() { return m_transcript; }
    // The firmware image rebuilt from the HEX/S-record lines, from the lowest address (gaps 0xFF).
    std::string Image() const;
    // Command lines handled so far.
    int LinesHandled() const { return m_lines.load(); }

private:
    friend class Session;
    explicit Simulator(Options options);
    void Run();
    void RunSession(int fd);

    struct FiredFaults;
    FiredFaults TakeFaults(int line, const std::string& text);
    bool XonHeld(int nextLine);
    Reply Dispatch(Session& session, const Request& request);
    const CommandEntry* Find(const std::string& line) const;
    bool TakesLineLate(const std::string& line) const;

    Options m_options;
    std::vector<CommandEntry> m_table;
    mutable std::mutex m_lock; // faults, table, image
    std::vector<Fault> m_faults;
    std::map<uint32_t, uint8_t> m_image;
    Transcript m_transcript;
    std::atomic<int> m_lines{0};

    std::string m_slavePath;
    uint16_t m_port = 0;
    int m_masterFd = -1; // pty
    int m_slaveFd = -1;  // kept open so the line stays configured while no program has it open
    int m_listenFd = -1; // tcp
    int m_stopFd = -1;   // eventfd that wakes every wait
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

// "*FD" + code + name that deletes the plan in the folder (add it with AddCommand).
std::vector<CommandEntry> PlanDeleteCommands();

// The checksum byte of a data block: data plus check byte sum to 0 modulo 256.
uint8_t BlockCheckByte(std::string_view data);

// A frame's `data` with the last byte before `cut` (2 .. data.size() + 1 bytes of the frame, its XOFF first)
// changed so that the frame cut there and filled up with XONs passes its check byte.
std::string FooledByIdleXons(std::string data, size_t cut);

// The text after "KEY=" in a command line, up to the next blank ("" without the key).
std::string Field(const std::string& line, const std::string& key);

// A Morven file answer to a request `line` with "BLOCK=<b>" (2048 without): `sizeWord` and the size, CR, then
// one frame per ACK of the program (XOFF, up to b data bytes, check byte, XON), the last one with the
// remainder; a NAK from the program aborts. A CutFrames fault ends the frames after its count of bytes, a
// PauseFrames fault pauses them there, a HoldFrames fault holds them back up to there; a BadCheck fault
// damages its frame's check byte.
Reply MorvenFramedFile(const std::string& sizeWord, std::string data, const std::string& line);

// Handlers and helpers a command table entry uses.
class Session {
public:
    Session(Simulator& simulator, int fd);

    const Profile& profile() const { return m_sim.m_options.profile; }
    const Options& options() const { return m_sim.m_options; }

    // Echo + value + CR + XON, the echo as long as the command type asks (3 for type 0, else 4).
    std::string Answer(const std::string& command, const std::string& value) const;
    // A file of the folder for an equipment-side path; empty when the path leaves the folder.
    std::filesystem::path FilePath(std::string_view equipmentPath) const;
    // The header length a Length fault forces on the current line, or -1.
    long long LengthOverride() const { return m_lengthOverride; }
    // The upload or download frame a BadCheck fault damages on the current line, or -1.
    long long BadCheckFrame() const { return m_badCheckFrame; }
    // How many bytes of its frames a download sends before a CutFrames fault ends it, or -1.
    long long FramesCutAfter() const { return m_framesCutAfter; }
    // After such a cut the unit idles: at the link's idle rhythm when 0, else every so many ms.
    int FrameIdleMs() const { return m_frameIdleMs; }
    // Idle XONs every `periodMs`, one and two at a time in turn, until the program sends a byte.
    void IdleInPairs(int periodMs);
    // How many bytes of its frames a download sends before a PauseFrames fault pauses it (-1: never), and
    // for how long.
    long long FramesPausedAfter() const { return m_framesPausedAfter; }
    int FramePauseMs() const { return m_framePauseMs; }
    // Before how many bytes of its frames the line holds back (-1: never), and for how long.
    long long FramesHeldBefore() const { return m_framesHeldBefore; }
    int FrameHoldMs() const { return m_frameHoldMs; }
    // Writes `bytes` as a line that was held back `holdMs` before their end: what it would have brought
    // meanwhile (at the line's pace; nothing without one) comes after the hold, in one write.
    bool WriteHeldBack(std::string_view bytes, int holdMs);
    // The line falls silent for `ms` before the next write.
    void FallSilent(int ms);
    void StoreImageBytes(uint32_t address, std::string_view bytes);

    // Link access for phases: -1 time-out, -2 link closed or stopping.
    int ReadByte(int timeoutMs);
    bool ReadExact(std::string& out, size_t count, int timeoutMs);
    bool Write(std::string_view bytes);
    bool Closed() const { return m_closed; }

    void Run();

private:
    friend class Simulator;
    void HandleLine(const std::string& line);
    void SendReady(bool suppressed);
    void SendXon();
    void IdleTick();
    bool Fill(int timeoutMs);
    void WriteRaw(std::string_view bytes);
    int LineBaud() const; // the pace of the output, 0 when it goes out as fast as it can
    // Where the line's time is taken up: afresh by a line that had nothing to send, where it stopped by one
    // that held back or fell silent.
    void TakeUpLineTime();
    void Drop();

    Simulator& m_sim;
    int m_fd;
    bool m_closed = false;
    bool m_silenced = false;
    bool m_xonHeld = false;
    int m_xonsSent = 0;
    std::chrono::steady_clock::time_point m_lastXon{};
    std::chrono::steady_clock::time_point m_lastLine{};
    std::string m_in;
    size_t m_inPos = 0;
    long long m_lengthOverride = -1;
    long long m_badCheckFrame = -1;
    long long m_framesCutAfter = -1;
    int m_frameIdleMs = 0;
    long long m_framesPausedAfter = -1;
    int m_framePauseMs = 0;
    long long m_framesHeldBefore = -1;
    int m_frameHoldMs = 0;
    long long m_dropAfter = -1; // bytes of output still allowed before the link drops
    size_t m_chunk = 0;
    int m_chunkDelayMs = 0;
    int m_paceBaud = 0; // a Pace fault's rate for the current line, or 0
    bool m_keepLineTime = false; // the next write goes on from the line's time, however late
    int m_paceMostBytes = 3;     // a Pace fault's largest write while the reader keeps up
    int m_pacedWrites = 0;
    std::chrono::steady_clock::time_point m_paceNext{};
};

} // namespace sim
