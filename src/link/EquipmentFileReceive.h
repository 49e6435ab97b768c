#pragma once
// The equipment's file answer ("*?FL"/"*?CV" request): 3-byte tag, 8 hex digits
// of L, L - 4 bytes of content, 4 trailer bytes. Shared by the serial and the
// Ethernet command classes.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "link/LinkExchange.h"

namespace eqlink {

// The largest L accepted from an equipment's header.
inline constexpr uint32_t kMaxFileLength = 64u << 20;
// The longest file answer: its tag and length, and L bytes.
inline constexpr size_t kLongestFileAnswer = size_t(kMaxFileLength) + 11;

// L of a header (bytes 3 to 10 of the answer as received), or 0 when it is no
// length within 4 .. kMaxFileLength.
uint32_t FileAnswerLength(const std::string& answer);

// The size a Morven unit announces before a file, from its cleaned and trimmed answer: the decimal digits after
// "*INSTALLATION SIZE=" (or else "*FILE SIZE="), blanks around them aside; -1 when there is no such word, no
// digits, anything else, or more than kMaxFileLength.
int64_t MorvenFileSize(std::wstring answer);

struct FileRequestSteps {
    int xonLimit;
    int xoffLimit;
    int ackLimit;
    static FileRequestSteps Serial() { return {5, 50, 0}; }
    static FileRequestSteps Telnet() { return {5, 30, 10}; }
};

// Reads of the file answer on a link.
class FileAnswerSource {
public:
    enum class Status { Data, Silence, Lost };
    virtual ~FileAnswerSource() = default;
    // One read of up to `length` bytes: Data (possibly none, after a recovered
    // port), Silence (nothing for a whole time-out), Lost (the link is gone;
    // already logged).
    virtual Status Read(std::string& bytes, size_t length) = 0;
};

enum class StreamEnd { Complete, Stopped, Incomplete, TooManyXons, BadLength };

struct StreamRules {
    size_t readSize = 10240;
    // L from the answer's first 11 bytes; 0 refuses the answer.
    std::function<uint32_t(const std::string& header)> length;
    // Told of every read that brought a lone XON (the byte stays in the data).
    std::function<void()> loneXon;
    // Told of the bytes held after each read once L is known.
    std::function<void(size_t held)> progress;
};

// Reads the answer (header, content, trailer) until L + 11 bytes are held (`held` then has exactly those),
// the run is stopped (g_bRun), the link falls silent twice or is lost, or 26 lone XONs come in a row.
StreamEnd ReceiveFileStream(FileAnswerSource& source, const StreamRules& rules, std::string& held);

// Reads of one Morven frame.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // One read of up to `length` bytes, its wait for the first of them cut to `waitMs` when that is 0 or more
    // and shorter than the link's own: nothing when none came (or the user stopped).
    virtual std::string Read(size_t length, int waitMs) = 0;
    // Milliseconds on a steady clock.
    virtual int64_t NowMs() const = 0;
};

// A frame's reads on a link, with the link's own time-outs and stop.
class LinkFrameSource : public FrameSource {
public:
    explicit LinkFrameSource(LinkChannel& channel) : m_channel(channel) {}
    std::string Read(size_t length, int waitMs) override;
    int64_t NowMs() const override;

private:
    LinkChannel& m_channel;
};

enum class FrameEnd { Whole, Short, Idle };

// Reads one Morven frame of `length` bytes (XOFF, data, check byte, XON) into `frame`: Whole once all of it
// is in; Short when a read brings nothing (the frame may pause up to the link's read time-out between any two
// bytes); Idle when the unit gave up inside the frame and idles, sending an XON now and then: once the data
// stopped and only XONs came, slower than a byte's time at the slowest line for a second (or the last two a
// few byte times apart each), one silence aside, however the reads grouped them, whatever they fill in. Data
// that keep coming at the line's pace, however a held-up reader gets them, are a frame however long they last
// and whatever they hold. A frame that is in is still watched for idling when its check byte is an XON (idle
// XONs may have filled it in and matched), and after the file's `last` frame, which a unit follows with
// silence until its ACK.
FrameEnd ReadMorvenFrame(FrameSource& source, size_t length, bool last, std::string& frame);

// The whole file request on a link, the file written to <data folder>/GetResource/<fileName>; the result words
// of the command classes.
std::wstring ReceiveEquipmentFileOn(LinkChannel& channel, FileAnswerSource& source,
                                    const FileRequestSteps& steps, const std::wstring& fileName,
                                    const std::wstring& sourceCode, const std::wstring& kind);
// The same request with the file written to `target`, and only once all of it is in.
std::wstring ReceiveEquipmentFileTo(LinkChannel& channel, FileAnswerSource& source, const FileRequestSteps& steps,
                                    const std::wstring& fileName, const std::wstring& sourceCode,
                                    const std::wstring& kind, const std::filesystem::path& target);

// Serial reads in read mode 4: an empty read that ends before the time-out
// means trouble with the port, which is then probed and reopened, or reported
// lost ("Equipment cable disconnected ...").
class SerialFileAnswerSource : public FileAnswerSource {
public:
    // `reopenLine`: logged when the port is found present and opened again.
    explicit SerialFileAnswerSource(std::wstring reopenLine = std::wstring())
        : m_reopenLine(std::move(reopenLine)) {}
    Status Read(std::string& bytes, size_t length) override;

private:
    std::wstring m_reopenLine;
};

// Receives on g_TelnetSocket: three time-outs in a row count as one silence; a closed connection is lost.
class TelnetFileAnswerSource : public FileAnswerSource {
public:
    Status Read(std::string& bytes, size_t length) override;

private:
    int m_timeouts = 0;
};

} // namespace eqlink
