#pragma once
// The serial ports present on this computer, read from sysfs.
//
// Every entry of <root>/class/tty that has hardware behind it is a serial port: its `device` link resolves.
// Virtual terminals and pseudo-terminals have no such link and are left out, and so are the legacy ttyS
// placeholders whose `type` reads 0 (the driver found no UART there), so they are never opened.
//
// For each port:
// - the device node is "/dev/" + DEVNAME of the entry's `uevent` (the tty name when it has none); a DEVNAME
//   that is an absolute path is taken as it is, which lets a test tree point a port at a pseudo-terminal;
// - the port name is what the serial layer opens: the tty name for a node in /dev, else the node's path;
// - on a USB device (an ancestor holding idVendor and idProduct) the instance id is
//   "USB\VID_xxxx&PID_xxxx\" + the device's serial number (its sysfs name when it has none), the ids in
//   upper-case hex; any other port gets "<BUS>\<device>", the bus being the upper-cased sysfs subsystem;
// - the friendly name is a description and the port name in parentheses: "USB Serial Port (ttyUSB0)".
//   Ports of a PCI device by Intel (vendor 0x8086, such as a management engine's serial-over-LAN port) are
//   described as Intel ports.
#include <filesystem>
#include <string>
#include <vector>

namespace ax {

struct SerialPortDevice {
    std::string ttyName;       // "ttyUSB0"
    std::string devicePath;    // "/dev/ttyUSB0"
    std::wstring portName;     // "ttyUSB0", or the device path when the node is not /dev/<name>
    std::wstring friendlyName; // "USB Serial Port (ttyUSB0)"
    std::wstring instanceId;   // "USB\VID_0403&PID_6001\A1B2C3"
};

// The ports under `root` (a sysfs mount), in name order with numbers compared by value (ttyS2 before
// ttyS10). An unreadable tree gives no port.
std::vector<SerialPortDevice> ListSerialPorts(const std::filesystem::path& root);
// The same under the process-wide sysfs root.
std::vector<SerialPortDevice> ListSerialPorts();

// The process-wide sysfs root, "/sys" unless set; an empty path sets it back to "/sys".
void SetSysfsRoot(const std::filesystem::path& root);
std::filesystem::path SysfsRoot();

} // namespace ax
