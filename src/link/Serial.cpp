/*
 * Offers a serial port with calls that return win32 error codes, on top of the SerialDevice in
 * m_device. Open comes first: it stores whether overlapped use is allowed and sets the event mask
 * and read timeout that later calls rely on. Reads, writes and waits first pass CheckCall and then
 * run to their end before returning, even when an overlapped record is given. That record is
 * simply filled in as completed.
 */
#include "link/Serial.h"

#include "foundation/Globals.h"
#include "platform/Text.h"

using namespace ax;

// ResourceLink works on this one object, so a read mode set by one operation stays for the next
// until it is changed or the port is opened again.
CSerial g_SerialPort;

namespace {

int BudgetOf(uint32_t timeoutMs) {
    return timeoutMs == kInfinite ? -1 : static_cast<int>(timeoutMs);
}

} // namespace

CSerial::~CSerial() {
    m_device.Close();
}

// A port opened without overlapped use accepts only endless waits and no overlapped record: a 500
// ms read on it gives kInvalidFunction. Success is zero, which lets callers test the result
// directly in an if.
int32_t CSerial::CheckCall(SerialOverlapped* overlapped, uint32_t timeoutMs) const {
    if (!m_device.IsOpen()) return win32::kInvalidHandle;
    if (!m_overlapped && (overlapped || timeoutMs != kInfinite)) return win32::kInvalidFunction;
    return win32::kSuccess;
}

int32_t CSerial::Open(const std::wstring& portName, uint32_t inputQueue, uint32_t outputQueue,
                      bool overlapped) {
    m_lastError = 0;
    if (m_device.IsOpen()) return Done(win32::kAlreadyInitialized);
    int32_t error = m_device.Open(WideToAnsi(portName));
    // A failed open returns before the name and the overlapped flag are stored, so both keep their
    // former values.
    if (error != win32::kSuccess) return Done(error);
    m_portName = portName;
    m_overlapped = overlapped;
    (void)inputQueue;
    (void)outputQueue;
    // The mask and the read mode can be set only on an open device, so they come last. Mode 0
    // gives each new session the 150 ms first-byte wait, whatever the previous one used.
    SetEventMask(kEventRxChar | kEventBreak | kEventError);
    return SetReadTimeoutMode(0);
}

int32_t CSerial::Close() {
    m_lastError = 0;
    m_device.Close();
    m_overlapped = false;
    return Done(win32::kSuccess);
}

bool CSerial::GetLine(SerialLine& line) {
    m_lastError = m_device.GetLine(line);
    return m_lastError == win32::kSuccess;
}

int32_t CSerial::Setup(int baudRate, int dataBits, int parity, int stopBits) {
    m_lastError = 0;
    return Done(m_device.SetLine(baudRate, dataBits, parity, stopBits));
}

int32_t CSerial::SetEventChar(uint8_t eventChar, bool adjustMask) {
    m_lastError = 0;
    if (!m_device.IsOpen()) return Done(win32::kInvalidHandle);
    // The mask is widened first; if that fails, the old event character stays.
    if (adjustMask) {
        int32_t error = SetEventMask(m_eventMask | kEventRxFlag);
        if (error != win32::kSuccess) return error;
    }
    m_eventChar = eventChar;
    return Done(win32::kSuccess);
}

int32_t CSerial::SetEventMask(uint32_t mask) {
    m_lastError = 0;
    if (!m_device.IsOpen()) return Done(win32::kInvalidHandle);
    m_eventMask = mask;
    return Done(win32::kSuccess);
}

int32_t CSerial::WaitEvent(SerialOverlapped* overlapped, uint32_t timeoutMs) {
    m_lastError = 0;
    if (int32_t error = CheckCall(overlapped, timeoutMs)) return Done(error);
    m_lastEvent = 0;
    int32_t error = m_device.WaitInput(BudgetOf(timeoutMs));
    // An event outside the mask is not reported: input can arrive and the call succeed with
    // m_lastEvent still 0. A timeout also leaves it 0, but returns an error code.
    if (error == win32::kSuccess) m_lastEvent = m_eventMask & kEventRxChar;
    if (error == win32::kDeviceNotConnected) m_lastEvent = m_eventMask & kEventError;
    if (overlapped) *overlapped = {true, 0, error};
    return Done(error);
}

int32_t CSerial::SetHandshaking(int mode) {
    m_lastError = 0;
    if (!m_device.IsOpen()) return Done(win32::kInvalidHandle);
    if (mode < 0 || mode > 2) return Done(win32::kInvalidArg);
    return Done(m_device.SetHandshake(mode));
}

int32_t CSerial::SetReadTimeoutMode(int mode) {
    m_lastError = 0;
    if (!m_device.IsOpen()) return Done(win32::kInvalidHandle);
    // How long a read waits for its first byte; once bytes are queued it returns
    // with them at once. Modes 0 and 1 wait as for a one-byte read (multiplier +
    // constant) whatever the length asked.
    switch (mode) {
    case 0:
        m_firstByteMs = 100 + 50;
        break;
    case 1:
        m_firstByteMs = 60000 + 30000;
        break;
    case 2:
        m_firstByteMs = 5000;
        break;
    case 3:
        // Modes 3 and 4 copy the global timeout at this moment. A later change of the global has
        // no effect on reads until the mode is set again.
        m_firstByteMs = g_nXonTimeout.load();
        break;
    case 4:
        m_firstByteMs = g_nAckTimeout.load();
        break;
    case 5:
        m_firstByteMs = 15000;
        break;
    default:
        // An unknown mode returns before anything is stored, so the former wait stays in force.
        return Done(win32::kInvalidArg);
    }
    m_readMode = mode;
    return Done(win32::kSuccess);
}

// These getters return -1 on failure because 0 is a valid setting for some of them, such as
// parity; GetLine leaves the cause in m_lastError.
int CSerial::GetBaudRate() {
    SerialLine line;
    return GetLine(line) ? line.baud : -1;
}

int CSerial::GetDataBits() {
    SerialLine line;
    return GetLine(line) ? line.dataBits : -1;
}

int CSerial::GetParity() {
    SerialLine line;
    return GetLine(line) ? line.parity : -1;
}

int CSerial::GetStopBits() {
    SerialLine line;
    return GetLine(line) ? line.stopBits : -1;
}

int CSerial::GetHandshaking() {
    SerialLine line;
    return GetLine(line) ? line.handshake : -1;
}

uint32_t CSerial::GetEventMask() {
    if (!m_device.IsOpen()) {
        m_lastError = win32::kInvalidHandle;
        return 0;
    }
    return m_eventMask;
}

uint8_t CSerial::GetEventChar() {
    if (!m_device.IsOpen()) {
        m_lastError = win32::kInvalidHandle;
        return 0;
    }
    return m_eventChar;
}

// The text must end with a NUL, which is not sent.
int32_t CSerial::WriteString(const char* text, uint32_t* written, SerialOverlapped* overlapped,
                             uint32_t timeoutMs) {
    return Write(text, static_cast<uint32_t>(std::char_traits<char>::length(text)), written, overlapped,
                 timeoutMs);
}

int32_t CSerial::Write(const void* data, uint32_t length, uint32_t* written, SerialOverlapped* overlapped,
                       uint32_t timeoutMs) {
    m_lastError = 0;
    uint32_t local = 0;
    uint32_t& count = written ? *written : local;
    // The count is cleared before the checks, so a refused call reports 0 bytes and not the
    // caller's old value.
    count = 0;
    if (int32_t error = CheckCall(overlapped, timeoutMs)) return Done(error);
    size_t done = 0;
    int32_t error = m_device.Write(data, length, done, BudgetOf(timeoutMs));
    // The count is passed on even with an error, so a write that ran out of time still tells how
    // much went out.
    count = static_cast<uint32_t>(done);
    if (overlapped) *overlapped = {true, count, error};
    return Done(error);
}

int32_t CSerial::Read(void* buffer, uint32_t length, uint32_t* read, SerialOverlapped* overlapped,
                      uint32_t timeoutMs) {
    m_lastError = 0;
    uint32_t local = 0;
    uint32_t& count = read ? *read : local;
    count = 0;
    if (int32_t error = CheckCall(overlapped, timeoutMs)) return Done(error);
    size_t got = 0;
    // Two limits apply: the read mode bounds the wait for the first byte, the caller's timeout is
    // the budget of the whole call.
    int32_t error = m_device.Read(buffer, length, got, m_firstByteMs, BudgetOf(timeoutMs));
    count = static_cast<uint32_t>(got);
    if (overlapped) *overlapped = {true, count, error};
    return Done(error);
}

int32_t CSerial::Purge() {
    m_lastError = 0;
    return Done(m_device.Purge());
}

// Works on the name alone and leaves this object's device untouched, so no open port is needed.
int CSerial::CheckPort(const std::wstring& portName) {
    return SerialDevice::Check(WideToAnsi(portName));
}
