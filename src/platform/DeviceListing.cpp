/*
 * Turns a sysfs tree into a sorted list of serial ports. ListSerialPorts walks class/tty, drops
 * entries without hardware, takes the node's name from uevent, and lets DescribeHardware climb the
 * device path for an instance id and a description. Missing attributes and links read as empty
 * strings, so one incomplete entry does not stop the listing. The default root is shared by the
 * process and guarded by a lock.
 */
#include "platform/DeviceListing.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace fs = std::filesystem;

namespace ax {

namespace {

std::mutex g_rootLock;
fs::path g_root = "/sys";

// A sysfs attribute without its line end; empty when missing.
std::string Attribute(const fs::path& file) {
    std::string text = ReadWholeFile(file).value_or("");
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The value of KEY= in a uevent file.
std::string UeventValue(const fs::path& file, const std::string& key) {
    const std::string text = ReadWholeFile(file).value_or("");
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        // Tested only at the start of a line and with the "=" included, so looking for DEVNAME
        // does not match a line that begins DEVNAMEX=.
        if (text.compare(at, key.size() + 1, key + "=") == 0)
            return text.substr(at + key.size() + 1, end - at - key.size() - 1);
        at = end + 1;
    }
    return {};
}

std::string SubsystemOf(const fs::path& device) {
    std::error_code ec;
    // A missing link gives an empty path and so an empty name, which matches no bus.
    return fs::read_symlink(device / "subsystem", ec).filename().string();
}

// Name order in which runs of digits compare by value.
bool NameBefore(const std::string& a, const std::string& b) {
    // Both names are walked in step. For ttyS2 and ttyS10 the letters match, then the runs "2" and
    // "10" are compared: one digit against two, so ttyS2 comes first.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = std::isdigit(static_cast<unsigned char>(a[i]));
        const bool db = std::isdigit(static_cast<unsigned char>(b[j]));
        if (da && db) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
                ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
                ++ej;
            std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            // A run of zeros gives npos here, which the min cuts to the run's length: "0" and "00"
            // both become empty and count as equal.
            na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
            nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare as text. Nothing is converted to an integer, so a long run cannot overflow.
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // One name is used up, and the one with less left comes first. Equal names give false, as
    // std::sort requires.
    return a.size() - i < b.size() - j;
}

// The inverse of SerialDevicePath: "/dev/ttyUSB0" is opened as "ttyUSB0", any other node by its path.
std::string PortNameFor(const std::string& devicePath) {
    const std::string dev = "/dev/";
    if (devicePath.rfind(dev, 0) == 0 && devicePath.find('/', dev.size()) == std::string::npos)
        return devicePath.substr(dev.size());
    return devicePath;
}

// A USB serial number as an instance id may hold it: printable, no blank and no "\".
std::string InstanceSerial(const std::string& serial) {
    std::string kept;
    for (char c : serial)
        if (c > ' ' && c < 0x7F && c != '\\') kept += c;
    return kept;
}

// Instance id and description from the hardware above the tty: the nearest USB device, else a PCI device.
void DescribeHardware(const fs::path& device, const fs::path& root, SerialPortDevice& port,
                      std::string& description) {
    // The climb ends at the sysfs root, or at "/", whose parent is itself, when the root is not an
    // ancestor. USB is looked for on the way up before the PCI controller that the USB bus hangs
    // on is reached, so a USB adapter is not described as a PCI port.
    for (fs::path at = device; at != root && at != at.parent_path(); at = at.parent_path()) {
        if (fs::exists(at / "idVendor") && fs::exists(at / "idProduct")) {
            std::string serial = InstanceSerial(Attribute(at / "serial"));
            if (serial.empty()) serial = at.filename().string();
            port.instanceId = AnsiToWide("USB\\VID_" + Upper(Attribute(at / "idVendor")) + "&PID_" +
                                         Upper(Attribute(at / "idProduct")) + "\\" + serial);
            description = "USB Serial Port";
            return;
        }
        if (SubsystemOf(at) == "pci") {
            const bool intel = Attribute(at / "vendor") == "0x8086";
            port.instanceId = AnsiToWide("PCI\\" + Upper(at.filename().string()));
            description = intel ? "Intel(R) PCI Serial Port" : "PCI Serial Port";
            return;
        }
    }
    port.instanceId = AnsiToWide(Upper(SubsystemOf(device)) + "\\" + Upper(device.filename().string()));
    description = "Communications Port";
}

} // namespace

std::vector<SerialPortDevice> ListSerialPorts(const fs::path& root) {
    std::error_code ec;
    // The device paths below are canonical, so the root must be too, or the climb in
    // DescribeHardware would not recognise it.
    const fs::path top = fs::weakly_canonical(root, ec);
    std::vector<SerialPortDevice> ports;
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "class" / "tty", ec)) {
        const fs::path tty = entry.path();
        // A missing type reads as empty and passes; only an explicit 0 is left out.
        if (Attribute(tty / "type") == "0") continue;
        std::error_code linkError;
        const fs::path device = fs::canonical(tty / "device", linkError);
        if (linkError) continue;
        SerialPortDevice port;
        port.ttyName = tty.filename().string();
        const std::string node = UeventValue(tty / "uevent", "DEVNAME");
        // DEVNAME "ttyUSB0" becomes "/dev/ttyUSB0", and "bus/x" becomes "/dev/bus/x", which
        // PortNameFor then keeps as a full path because of the second slash.
        port.devicePath = node.empty() ? "/dev/" + port.ttyName : node[0] == '/' ? node : "/dev/" + node;
        port.portName = AnsiToWide(PortNameFor(port.devicePath));
        std::string description;
        DescribeHardware(device, top, port, description);
        port.friendlyName = AnsiToWide(description) + L" (" + port.portName + L")";
        ports.push_back(std::move(port));
    }
    std::sort(ports.begin(), ports.end(), [](const SerialPortDevice& a, const SerialPortDevice& b) {
        return NameBefore(a.ttyName, b.ttyName);
    });
    return ports;
}

std::vector<SerialPortDevice> ListSerialPorts() {
    return ListSerialPorts(SysfsRoot());
}

void SetSysfsRoot(const fs::path& root) {
    std::lock_guard<std::mutex> lock(g_rootLock);
    g_root = root.empty() ? fs::path("/sys") : root;
}

fs::path SysfsRoot() {
    std::lock_guard<std::mutex> lock(g_rootLock);
    return g_root;
}

} // namespace ax
