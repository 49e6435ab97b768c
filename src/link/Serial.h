#pragma once
// CSerial: the program's serial port. Every call stores its Win32 error code (0
// success) in the object and returns it. Reads take their waiting rule from one
// of six read modes.
#include <cstdint>
#include <string>

#include "platform/SerialDevice.h"

inline constexpr uint32_t kInfinite = 0xFFFFFFFF;

// Port events (the Win32 EV_ bits).
inline constexpr uint32_t kEventRxChar = 0x01;
inline constexpr uint32_t kEventRxFlag = 0x02;
inline constexpr uint32_t kEventBreak = 0x40;
inline constexpr uint32_t kEventError = 0x80;

// A caller's own completion block. Operations given one complete before they
// return and fill it in.
struct SerialOverlapped {
    bool completed = false;
    uint32_t count = 0;
    int32_t error = 0;
};

class CSerial {
public:
    CSerial() = default;
    CSerial(const CSerial&) = delete;
    CSerial& operator=(const CSerial&) = delete;
    virtual ~CSerial();

    virtual int32_t Open(const std::wstring& portName, uint32_t inputQueue = 0, uint32_t outputQueue = 0,
                         bool overlapped = true);
    virtual int32_t Close();
    virtual int32_t Setup(int baudRate, int dataBits = 8, int parity = 0, int stopBits = 0);
    virtual int32_t SetEventChar(uint8_t eventChar, bool adjustMask = true);
    virtual int32_t SetEventMask(uint32_t mask);
    virtual int32_t WaitEvent(SerialOverlapped* overlapped = nullptr, uint32_t timeoutMs = kInfinite);
    virtual int32_t SetHandshaking(int mode);
    virtual int32_t SetReadTimeoutMode(int mode);
    virtual int GetBaudRate();
    virtual int GetDataBits();
    virtual int GetParity();
    virtual int GetStopBits();
    virtual int GetHandshaking();
    virtual uint32_t GetEventMask();
    virtual uint8_t GetEventChar();
    virtual int32_t WriteString(const char* text, uint32_t* written = nullptr,
                                SerialOverlapped* overlapped = nullptr, uint32_t timeoutMs = kInfinite);
    virtual int32_t Write(const void* data, uint32_t length, uint32_t* written = nullptr,
                          SerialOverlapped* overlapped = nullptr, uint32_t timeoutMs = kInfinite);
    virtual int32_t Read(void* buffer, uint32_t length, uint32_t* read = nullptr,
                         SerialOverlapped* overlapped = nullptr, uint32_t timeoutMs = kInfinite);

    bool IsOpen() const { return m_device.IsOpen(); }
    // The port last opened, kept after it is closed: the unit an exchange talked to.
    const std::wstring& PortName() const { return m_portName; }
    int32_t Purge();
    // Queue sizes are the driver's on this platform; kept for the callers.
    void SetQueueSize(uint32_t size) { (void)size; }
    // 0 present and free, 1 absent, 2 in use (also by this program), -1 any other
    // failure.
    static int CheckPort(const std::wstring& portName);
    // Reads and writes end by their deadlines; nothing is left outstanding to
    // cancel.
    void CancelPendingIo() {}

    int32_t GetLastError() const { return m_lastError; }
    int GetReadTimeoutMode() const { return m_readMode; }
    // How long a read in the mode in force waits for its first byte.
    int ReadWaitMs() const { return m_firstByteMs; }

private:
    int32_t Done(int32_t error) { return m_lastError = error; }
    int32_t CheckCall(SerialOverlapped* overlapped, uint32_t timeoutMs) const;
    bool GetLine(ax::SerialLine& line);

    int32_t m_lastError = 0;
    ax::SerialDevice m_device;
    std::wstring m_portName;
    uint32_t m_lastEvent = 0;
    uint32_t m_eventMask = 0;
    bool m_overlapped = false;
    uint8_t m_eventChar = 0;
    int m_readMode = 0;
    int m_firstByteMs = 150;
};

// The program's one serial port.
extern CSerial g_SerialPort;
