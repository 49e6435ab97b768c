#pragma once
// The exchange every command operation is made of: wait for XON, write the
// line, wait for XOFF, wait for the verdict, read the answer. A channel gives
// the link's way of making one try of a wait, a write and a read.
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

#include "link/TelnetSocket.h"

namespace eqlink {

// A stop that every channel made on this thread obeys while the scope lives: a cancelled Ethernet attempt gives
// up the link at its next try instead of waiting out the rest of its exchanges.
class ThreadStopScope {
public:
    explicit ThreadStopScope(const std::atomic<bool>& stop);
    // A stop that holds once `stopped` does: a script run's, taken as it starts, so that a stop already in
    // force when a wait begins ends that wait at once.
    explicit ThreadStopScope(std::function<bool()> stopped);
    ~ThreadStopScope();
    ThreadStopScope(const ThreadStopScope&) = delete;
    ThreadStopScope& operator=(const ThreadStopScope&) = delete;
    // The stop of the innermost scope on this thread; empty outside any.
    static std::function<bool()> Current();
    // Whether the innermost scope on this thread was made with no stop: work that runs to its end though the
    // user stopped (putting a unit's rate back), which no run flag cuts short either.
    static bool StopsSetAside();

private:
    std::function<bool()> m_stopped;
    const ThreadStopScope* m_outer;
};

class LinkChannel {
public:
    LinkChannel() : m_stopped(ThreadStopScope::Current()) {}
    virtual ~LinkChannel() = default;
    // The user's stop: when given, every try and read waits in short slices and ends early once it holds, and a
    // wait ends after the try it cut short.
    void StopWhen(std::function<bool()> stopped) { m_stopped = std::move(stopped); }
    bool Stopped() const { return m_stopped && m_stopped(); }
    // One try of the wait for `target` (XON, XOFF or ACK): the byte received, or
    // -1 for none.
    virtual int TryByte(char target) = 0;
    // How many tries a wait with this limit makes.
    virtual int Tries(int limit) const = 0;
    // How long one try of the XON wait waits for its byte on this link.
    virtual int XonTryMs() const = 0;
    // Before a write that has no XON wait of its own: after an exchange with the unit gave up, the unit must
    // first say it is ready, as it must to an XON wait with limit 0; false when it did not (nothing may be
    // written then). True at once otherwise.
    bool ReadyToWrite();
    // Writes `bytes` once the unit is ready (ReadyToWrite); false when it was not or the write failed.
    bool Send(const std::string& bytes);
    // Whether this channel talks to its unit over Ethernet (else over the serial port).
    virtual bool OnEthernet() const = 0;
    // One read of at most `length` bytes, as the link delivers them.
    std::string ReadOnce(size_t length) { return ReadWithin(length, -1); }
    // The same read, its wait for the first byte cut to `waitMs` when that is shorter than the link's own.
    virtual std::string ReadWithin(size_t length, int waitMs) = 0;
    // The exchange on this link gave up (a wait ran out, a transfer failed): whatever the unit still sends
    // for it (late pacing bytes, a late verdict, the rest of an answer or a stream, the XONs of a unit that
    // gave up too and idles) is no part of the next exchange, which takes nothing on trust from the one
    // before. Before its write it reads through those bytes to the unit's own XON, one that nothing but XONs
    // follows for a while, within the time its XON wait has (an XON wait with limit 0 when it has none) and
    // up to the user's stop. After a stream (`streamMost`: the most bytes it may still bring), the unit
    // sends on to the stream's end whatever the program did not take: that time is the stream's, so the
    // wait's time counts from the last byte that came, for as long as the stream's bytes keep coming.
    void GiveUp(size_t streamMost = 0);
    // An exchange with this link's unit gave up and none has started since: a reply's CR XON from before
    // spares the next exchange no XON wait.
    bool AfterGiveUp() const;
    // Forgets every give-up on either link: a test's unit starts afresh, whatever port name it reuses.
    static void ForgetGiveUps();
    // Whatever the unit sends up to the XON that ends it, read as it comes: the first XON when `begun` (the
    // verdict is in), else the first after a byte other than XON (XONs before it are the unit idling). Ends
    // there, when a read brings nothing in the link's read time (once begun, its own receive time: ReadOwed),
    // or at the user's stop. The bytes past `most` are dropped with their own record, never left for the
    // next exchange.
    std::string ReadToXon(size_t most, bool begun);
    // A read of at most `length` bytes of an answer that has begun and is owed: it waits the link's own
    // receive time (on the serial port the ACK read mode's), whatever read mode is in force.
    std::string ReadOwed(size_t length);

protected:
    const std::function<bool()>& StopCheck() const { return m_stopped; }
    virtual bool Write(const std::string& bytes) = 0;

private:
    friend std::wstring WaitFor(LinkChannel&, char, int, const std::atomic<bool>*);
    // Where the exchanges with a unit stand, for the next one.
    enum class Leftovers { None, Unread };
    struct LinkState {
        Leftovers leftovers = Leftovers::None;
        std::wstring unit;     // the port whose unit it is (serial)
        size_t streamLeft = 0; // the most bytes of a stream given up that may still come
    };
    static LinkState s_serial, s_telnet;
    static std::mutex s_stateLock;
    // The state of this link, as far as it concerns the unit this channel talks to: a serial port opened on
    // another port talks to another unit, which gave nothing up.
    LinkState State() const;
    void SetState(Leftovers leftovers, size_t streamLeft = 0);
    std::wstring Unit() const;
    // After a give-up: reads through what the unit still sends up to its ready XON, for as long as a wait
    // for XON with `limit` may take (after a stream, counted from the stream's last byte), and logs what it
    // skipped; false when that time or the user's stop
    // (`keepRunning` cleared, the channel's stop, the run flags, the main window's close) ends it first.
    bool ReadyAfterGiveUp(int limit, const std::atomic<bool>* keepRunning);

    std::function<bool()> m_stopped;
};

// An exchange longer than one command (a file's frames, a stream of at most `streamMost` bytes): unless
// Done() is called it gives up when it leaves its scope, whichever way it failed.
class ExchangeScope {
public:
    explicit ExchangeScope(LinkChannel& channel, size_t streamMost = 0)
        : m_channel(channel), m_streamMost(streamMost) {}
    ~ExchangeScope() {
        if (!m_done) m_channel.GiveUp(m_streamMost);
    }
    ExchangeScope(const ExchangeScope&) = delete;
    ExchangeScope& operator=(const ExchangeScope&) = delete;
    void Done() { m_done = true; }

private:
    LinkChannel& m_channel;
    size_t m_streamMost;
    bool m_done = false;
};

// One try of a serial wait for `target` (XON in read mode 3, XOFF in mode 0, ACK in mode 4): the byte, or -1.
int TrySerialByte(char target, const std::function<bool()>& stopped);
// One read of g_SerialPort in the read mode in force; with `stopped`, its wait ends early once that holds; a
// `waitMs` of 0 or more cuts the wait to that when it is shorter.
std::string ReadSerial(size_t length, const std::function<bool()>& stopped, int waitMs = -1);
// Writes `bytes` to g_SerialPort, whole.
bool WriteSerial(const std::string& bytes);
// One receive of g_TelnetSocket; with `stopped`, its wait ends early (as a time-out) once that holds; a
// `waitMs` of 0 or more cuts the wait to that when it is shorter.
CTelnetSocket::Received ReceiveTelnet(int maxBytes, const std::function<bool()>& stopped, int waitMs = -1);

// The serial port g_SerialPort: XON tries in read mode 3, XOFF in mode 0, ACK
// in mode 4; a wait with limit n makes n + 1 tries.
class SerialChannel : public LinkChannel {
public:
    int TryByte(char target) override;
    int Tries(int limit) const override { return limit + 1; }
    int XonTryMs() const override;
    std::string ReadWithin(size_t length, int waitMs) override;

    bool OnEthernet() const override { return false; }

protected:
    bool Write(const std::string& bytes) override;
};

// g_TelnetSocket: each try is one receive of one byte (up to the receive time-out, 5 s); a time-out or a
// closed connection is a failed try. A wait with limit n makes n + 2 tries.
class TelnetChannel : public LinkChannel {
public:
    int TryByte(char target) override;
    int Tries(int limit) const override { return limit + 2; }
    int XonTryMs() const override;
    std::string ReadWithin(size_t length, int waitMs) override;

    bool OnEthernet() const override { return true; }

protected:
    bool Write(const std::string& bytes) override;
};

// The link the equipment record names: g_TelnetSocket when it holds an address and a port, else g_SerialPort.
// The XON try on Ethernet takes up to 25 bytes and finds the XON among them. A wait with limit n makes n + 1
// tries on either link.
class LinkInUse : public LinkChannel {
public:
    LinkInUse();
    int TryByte(char target) override;
    int Tries(int limit) const override { return limit + 1; }
    int XonTryMs() const override;
    std::string ReadWithin(size_t length, int waitMs) override;
    bool OnEthernet() const override { return m_ethernet; }

protected:
    bool Write(const std::string& bytes) override;

private:
    bool m_ethernet;
};

// An answer line, read to its end whatever pieces the link brings it in and however long it is: the first
// read as the protocol has it, then more reads until the unit's XON after its text is in (its CR alone with
// `endsAtCr`: a file's size answer, after which the unit waits for the program), or nothing comes; a first
// read of nothing but XONs is an empty answer. Before the CR the rest of the answer is owed (ReadOwed); after
// it, what follows up to the XON (which some answers lack) is waited for kAnswerPieceMs at most. The caller
// gets the first `length` bytes and the CR and XON that ended the answer; what lay between is dropped with
// its own record, never left for the next exchange.
std::string ReadAnswer(LinkChannel& channel, size_t length, bool endsAtCr = false);
// How long a read waits for the next piece of an answer where the answer may have ended: the serial port's
// wait in read mode 0.
constexpr int kAnswerPieceMs = 150;

// "XON", "XOFF", "ACK", "NAK" or "ERR". An XON during the ACK wait ends it with
// "ERR". `keepRunning`, when given, ends the wait with "ERR" after a failed try
// once it is false; so does the channel's stop. A wait that ends with "ERR" gives
// the exchange up (LinkChannel::GiveUp).
std::wstring WaitFor(LinkChannel& channel, char target, int limit,
                     const std::atomic<bool>* keepRunning = nullptr);

enum class Stage { NoXon, NoXoff, Ack, Nak, Neither };

struct Steps {
    int xonLimit = 0;   // -1: no XON wait
    int xoffLimit = 50; // -1: no XOFF wait (and no ACK wait)
    int ackLimit = 0;   // -1: no ACK wait
    int pauseAfterSendMs = 0;
    int pauseAfterAckMs = 0;
    size_t readLength = 0; // 0: no answer read (ReadAnswer, up to this many bytes)
    // With no answer read: what the unit sends after its verdict (a text some commands are answered with),
    // up to its XON, is read and dropped, so that the next exchange does not take it for its own.
    bool dropsReply = false;
};

struct Outcome {
    Stage stage = Stage::Neither;
    std::string answer; // the bytes of the answer read after the ACK
};

// One exchange; `line` is sent as it is (the caller appends the CR).
Outcome Exchange(LinkChannel& channel, const std::string& line, const Steps& steps);

void SleepMs(int ms);
// Sleeps `ms` in short slices; the user's stop (as RunWatch sees it, or the thread's stop) ends the sleep
// early.
void SleepUnlessStopped(int ms);

} // namespace eqlink
