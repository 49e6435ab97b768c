#pragma once
// A small sysfs tree for tests of the port listing and the detection. Ports are laid out as the kernel does:
// class/tty/<tty> with its `device` link into devices/, its `uevent` and, for UARTs, its `type`. Each port's
// device node is given as DEVNAME, so a port can be a pseudo-terminal (the simulator's SlavePath()). While
// the tree lives it is the process-wide sysfs root.
//
//   SysfsTree sysfs(tmp.path() / "sys");
//   sysfs.AddUsbPort("ttyUSB0", "0403", "6001", sim->SlavePath());
//   EnumerateEquipmentPorts(window); // lists "/dev/pts/N" (the port name of a node outside /dev's top)
#include "platform/DeviceListing.h"

#include <filesystem>
#include <fstream>
#include <string>

class SysfsTree {
public:
    explicit SysfsTree(std::filesystem::path root) : m_root(std::move(root)) {
        std::filesystem::create_directories(m_root / "class" / "tty");
        ax::SetSysfsRoot(m_root);
    }
    ~SysfsTree() { ax::SetSysfsRoot({}); }
    SysfsTree(const SysfsTree&) = delete;
    SysfsTree& operator=(const SysfsTree&) = delete;

    const std::filesystem::path& Root() const { return m_root; }

    // A USB-serial adapter with the ids (hex, "0403" and "6001") and serial number (none: empty); the port's
    // node is `node` (empty: /dev/<tty>).
    void AddUsbPort(const std::string& tty, const std::string& vendor, const std::string& product,
                    const std::string& node = "", const std::string& serial = "") {
        const std::string usb = "pci0000:00/usb1/1-" + std::to_string(++m_usbDevices);
        const auto device = Device(usb, "usb");
        Write(device / "idVendor", vendor);
        Write(device / "idProduct", product);
        if (!serial.empty()) Write(device / "serial", serial);
        const std::string interface = usb + "/" + device.filename().string() + ":1.0";
        Device(interface, "usb");
        AddTty(tty, Device(interface + "/" + tty, "usb-serial"), node, "");
    }
    // A UART of the board (type 4, a 16550A).
    void AddBoardPort(const std::string& tty, const std::string& node = "") {
        AddTty(tty, Device("pnp0/00:0" + std::to_string(++m_boardPorts), "pnp"), node, "4");
    }
    // A legacy ttyS placeholder: the driver's port with no UART behind it (type 0).
    void AddPlaceholder(const std::string& tty, const std::string& node = "") {
        AddTty(tty, Device("platform/serial8250", "platform"), node, "0");
    }
    // A UART of a PCI device of `vendor` ("0x8086": Intel).
    void AddPciPort(const std::string& tty, const std::string& vendor, const std::string& node = "") {
        const auto device = Device("pci0000:00/0000:00:16." + std::to_string(++m_pciPorts), "pci");
        Write(device / "vendor", vendor);
        AddTty(tty, device, node, "4");
    }
    // A tty with no hardware: a virtual terminal.
    void AddVirtualTerminal(const std::string& tty, const std::string& node = "") {
        AddTty(tty, {}, node, "");
    }

private:
    std::filesystem::path Device(const std::string& path, const std::string& subsystem) {
        const auto dir = m_root / "devices" / path;
        std::filesystem::create_directories(dir);
        if (!std::filesystem::is_symlink(dir / "subsystem"))
            std::filesystem::create_directory_symlink(m_root / "bus" / subsystem, dir / "subsystem");
        return dir;
    }
    // The class entry; an empty `device` leaves it without hardware.
    void AddTty(const std::string& tty, const std::filesystem::path& device, const std::string& node,
                const std::string& type) {
        const auto entry = m_root / "class" / "tty" / tty;
        std::filesystem::create_directories(entry);
        if (!device.empty()) std::filesystem::create_directory_symlink(device, entry / "device");
        Write(entry / "uevent", "MAJOR=188\nMINOR=0\nDEVNAME=" + (node.empty() ? tty : node) + "\n");
        if (!type.empty()) Write(entry / "type", type + "\n");
    }
    static void Write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

    std::filesystem::path m_root;
    int m_usbDevices = 0;
    int m_boardPorts = 0;
    int m_pciPorts = 0;
};
