/*
 * Builds a fake sysfs tree in a temporary folder and checks what ListSerialPorts makes of it. The
 * listing takes no argument: it reads below the root that SetSysfsRoot sets, which outlives a
 * single call, so the second test needs that root to be back at /sys when it starts.
 */
#include "detect/SysfsTree.h"
#include "platform/DeviceListing.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Expected {
    std::string tty;
    std::string devicePath;
    std::wstring portName;
    std::wstring friendlyName;
    std::wstring instanceId;
};

} // namespace

TEST(DeviceListing, ListsTheSerialPortsWithHardwareInNameOrder) {
    TempFolder tmp;
    SysfsTree sysfs(tmp.path() / "sys");
    // Port 10 is added before port 2, so the expected order shows a numeric sort, not insertion or
    // plain text order.
    sysfs.AddUsbPort("ttyUSB10", "0403", "6001", "", "a1b2-c3\\x y");
    sysfs.AddUsbPort("ttyUSB2", "0451", "3410", "/dev/pts/7");
    sysfs.AddBoardPort("ttyS0");
    sysfs.AddPlaceholder("ttyS1");
    sysfs.AddPlaceholder("ttyS2");
    sysfs.AddPciPort("ttyS4", "0x8086");
    sysfs.AddPciPort("ttyS5", "0x1415", "/dev/serial/by-id/uart");
    sysfs.AddVirtualTerminal("tty1");
    // Named like a serial port and given a device path, yet expected to be left out.
    sysfs.AddVirtualTerminal("ttyS9", "/dev/pts/8");

    // A path such as /dev/ttyS0 shortens to its bare name, while the other paths stay whole in
    // both names. The serial of ttyUSB10 loses its backslash and space in the instance id.
    const std::vector<Expected> expected{
        {"ttyS0", "/dev/ttyS0", L"ttyS0", L"Communications Port (ttyS0)", L"PNP\\00:01"},
        {"ttyS4", "/dev/ttyS4", L"ttyS4", L"Intel(R) PCI Serial Port (ttyS4)", L"PCI\\0000:00:16.1"},
        {"ttyS5", "/dev/serial/by-id/uart", L"/dev/serial/by-id/uart",
         L"PCI Serial Port (/dev/serial/by-id/uart)", L"PCI\\0000:00:16.2"},
        {"ttyUSB2", "/dev/pts/7", L"/dev/pts/7", L"USB Serial Port (/dev/pts/7)",
         L"USB\\VID_0451&PID_3410\\1-2"},
        {"ttyUSB10", "/dev/ttyUSB10", L"ttyUSB10", L"USB Serial Port (ttyUSB10)",
         L"USB\\VID_0403&PID_6001\\a1b2-c3xy"},
    };
    const auto ports = ax::ListSerialPorts();
    ASSERT_EQ(ports.size(), expected.size());
    for (size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(expected[i].tty);
        EXPECT_EQ(ports[i].ttyName, expected[i].tty);
        EXPECT_EQ(ports[i].devicePath, expected[i].devicePath);
        EXPECT_EQ(ports[i].portName, expected[i].portName);
        EXPECT_EQ(ports[i].friendlyName, expected[i].friendlyName);
        EXPECT_EQ(ports[i].instanceId, expected[i].instanceId);
    }
}

TEST(DeviceListing, RootIsSettableAndAMissingTreeListsNothing) {
    EXPECT_EQ(ax::SysfsRoot(), "/sys");
    TempFolder tmp;
    ax::SetSysfsRoot(tmp.path() / "nothing");
    EXPECT_TRUE(ax::ListSerialPorts().empty());
    // An empty path restores the default root.
    ax::SetSysfsRoot({});
    EXPECT_EQ(ax::SysfsRoot(), "/sys");
}
