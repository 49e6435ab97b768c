// Every statement that reads an answer takes it whole, on the pty and on TCP, whatever its pauses and its
// length: what it stores is the answer's (as far as the statement keeps it) and the statements after it get
// verdicts of their own, never the rest of that answer.
#include "InstrumentFixture.h"

namespace {

// The statement under test, what it leaves behind, and the answer of the queries it sends.
struct Statement {
    const char* name;
    const char* line;
    std::function<void(const qsx::QsxInterpreter&, const qsx::FormVariables&, const std::string& log)> expect;
};

// The unit's answer to "*?ZZ..." queries (after its echo): a version for ASK, a word for READ.
constexpr char kValue[] = " 1234 12.3456";

const Statement kStatements[] = {
    {"Read", "READ (W1,*?ZZW,-)",
     [](const qsx::QsxInterpreter&, const qsx::FormVariables& v, const std::string&) {
         EXPECT_EQ(v.varW[1], 0x1234);
     }},
    {"Ask", "ASK *?ZZW",
     [](const qsx::QsxInterpreter& e, const qsx::FormVariables&, const std::string&) {
         EXPECT_TRUE(e.LastAnswer().starts_with(L" 1234 12.3456")) << ax::WideToAnsi(e.LastAnswer());
     }},
    {"RawTx", "RAWTX *?ZZW",
     [](const qsx::QsxInterpreter&, const qsx::FormVariables&, const std::string& log) {
         EXPECT_NE(log.find("\\x13\\x06*ZZ 1234 12.3456"), std::string::npos);
     }},
    {"Test", "TEST *?ZZW",
     [](const qsx::QsxInterpreter& e, const qsx::FormVariables&, const std::string&) {
         EXPECT_FALSE(e.ErrorFlag());
     }},
    {"Send", "SEND *?ZZW", nullptr},
    {"Write", "WRITE (B9,*?ZZW,-)", nullptr},
    {"Force", "FORCE *?ZZW", nullptr},
    // The unit tells its answer by itself after the exchange of *TELL: WAITANSWER reads it.
    {"WaitAnswer", "SEND *TELL\nWAITANSWER(1234 12.3456)",
     [](const qsx::QsxInterpreter&, const qsx::FormVariables&, const std::string& log) {
         EXPECT_NE(log.find("CORRECT ANSWER for : (1234 12.3456)"), std::string::npos);
     }},
};

// How the unit sends the answer: its pauses inside it and between its parts, or a length beyond every read.
struct Delivery {
    const char* name;
    const char* fault; // applied to the statement's exchange
    size_t padding;    // characters after the value, past every statement's read length
};

const Delivery kDeliveries[] = {
    {"Whole", "", 0},
    {"Split300", "split:8:300", 0},
    {"Split600", "split:5:600", 0},
    {"Apart600", "apart:600", 0},
    {"Long", "", 5000},
};

struct Case {
    Statement statement;
    Delivery delivery;
    bool ethernet;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.statement.name << c.delivery.name << (c.ethernet ? "Tcp" : "Pty");
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const bool ethernet : {false, true})
        for (const auto& d : kDeliveries)
            for (const auto& s : kStatements)
                cases.push_back({s, d, ethernet});
    return cases;
}

// The statements after the one under test; the TEST is acknowledged, so *NEVER stays unsent.
constexpr char kAfter[] = "SEND *CLOSE\nWRITE (B2,*OPEN,-)\nTEST *CLOSE\nIFERROR\nSEND *NEVER\nENDIF\n";

class AnswerReadTable : public InstrumentScriptTest, public ::testing::WithParamInterface<Case> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Statements, AnswerReadTable, ::testing::ValuesIn(Cases()), [](const auto& info) {
    std::ostringstream name;
    PrintTo(info.param, &name);
    return name.str();
});

TEST_P(AnswerReadTable, TheAnswerIsReadWholeAndTheNextVerdictIsItsOwn) {
    const Case& c = GetParam();
    const std::string value = kValue + std::string(c.delivery.padding, 'z');
    auto& unit = c.ethernet ? StartTcp() : Start();
    OwnWaits();
    g_TelnetSocket.SetReceiveTimeout(5000);
    // Every command from "*?ZZ" on, whatever follows (WRITE adds its variable), gets the answer.
    unit.AddCommand({"*?ZZ", true, [value](sim::Session& s, const sim::Request& r) {
                         return sim::Reply{true, s.Answer(r.line, value), {}};
                     }});
    unit.AddCommand({"*TELL", false, [value](sim::Session&, const sim::Request&) {
                         return sim::Reply{true, "", [value](sim::Session& session) {
                                               session.Write("\x11");
                                               session.Write(session.Answer("*?ZZW", value));
                                           }};
                     }});
    if (*c.delivery.fault) unit.AddFault(sim::Fault::Parse(std::string(c.delivery.fault) + "@line=0"));

    CQsxScript serial;
    CQsxScript_Telnet telnet;
    qsx::QsxInterpreter& engine = c.ethernet ? static_cast<qsx::QsxInterpreter&>(telnet) : serial;
    const std::string script = "OPENCOM\n" + std::string(c.statement.line) + "\n" + kAfter;
    EXPECT_EQ(Run(script, &engine), 9) << LogText();

    const std::string sent = unit.GetTranscript().FromPc();
    EXPECT_TRUE(sent.ends_with("*CLOSE\r*OPEN00\r*CLOSE\r")) << sent;
    EXPECT_EQ(sent.find("*NEVER"), std::string::npos);
    if (c.statement.expect)
        c.statement.expect(engine, c.ethernet ? CQsxScript_Telnet::Variables() : CQsxScript::Variables(),
                           LogText());
    // The rest of a long answer is dropped with its own record; no record begins with the unit's bytes.
    for (const auto& entry : Log()) {
        for (const char* unitText : {"*ZZ", "*TE", " 1234", "1234", "zz", "\\x"})
            EXPECT_FALSE(entry.starts_with(unitText)) << entry;
    }
    if (c.delivery.padding > 0) {
        EXPECT_NE(LogText().find("\nRest of the answer from the equipment, dropped : "), std::string::npos);
    }
}
