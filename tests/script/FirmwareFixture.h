#pragma once
// A random 64 KiB firmware image in the script folder, beside its Intel-HEX (fw.hex) and S-record (fw.s19)
// forms made by objcopy, for the HEX senders against the instrument simulator.
#include "InstrumentFixture.h"

#include <cstdlib>

class HexSendTest : public InstrumentScriptTest {
protected:
    void SetUp() override {
        InstrumentScriptTest::SetUp();
        image = RandomBytes(64 * 1024, 7);
        std::ofstream(scripts / "fw.bin", std::ios::binary) << image;
        ASSERT_EQ(Objcopy("ihex", "fw.hex"), 0);
        ASSERT_EQ(Objcopy("srec", "fw.s19"), 0);
    }
    int Objcopy(const char* format, const char* name) const {
        const std::string command = "objcopy -I binary -O " + std::string(format) + " '" +
                                    (scripts / "fw.bin").string() + "' '" + (scripts / name).string() + "'";
        return std::system(command.c_str());
    }
    template <class Form = CQsxScript> qsx::ScriptResult Send(const std::string& script) {
        Form engine;
        return Run(script, &engine);
    }
    std::string image;
};
