#pragma once
// The parsed data logger store: the channel plan a data logger file measured, its test points, and for every
// test point, channel and measurement the value as display text. Filled by the binary ".dl" reader and the
// XML reader.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datalogger/TextTable.h"

class XmlTreeNode;

namespace ax {

struct DataLoggerChannelRecord {
    std::wstring Name;
    float Frequency = 0;     // kHz; shown for analog channels
    float TuneFrequency = 0; // kHz; shown for every other channel
    std::wstring AnalogStandard;
    float SoundCarrier = 0; // MHz
    std::wstring StandardWord;
    uint8_t Band = 0;
    std::array<uint8_t, 17> Present{}; // 1 when the file carries measurement i for this channel
};

struct DataLoggerTestPoint {
    std::wstring Name, Date, Time, Latitude, Longitude;
};

class CDataLoggerParser {
public:
    static constexpr int kChannelRecords = 255;
    static constexpr int kMaxChannels = 200;
    static constexpr int kMaxTestPoints = 2000;
    static constexpr int kMeasurements = 17;

    enum MeasurementId : uint8_t {
        LEVEL,
        VA,
        POWER,
        CN,
        MER,
        CBER,
        VBER,
        OFFSET,
        STATUS,
        LM,
        REFERENCE,
        CN_REFERENCED,
        SER,
        LBER,
        ERROR,
        FMDEVIATION,
        FSM
    };
    // The text grids, one table of test points by channels each; STATUS has its own byte grid.
    enum class Grid : uint8_t {
        Power,
        Level,
        Va,
        Cn,
        Mer,
        Cber,
        Vber,
        Offset,
        Lm,
        Reference,
        CnReferenced,
        Ser,
        Lber,
        Fsm,
        Error,
        Dslice,
        Plp,
        Isi,
        FmDeviation,
        Profile,
        Count
    };
    // The grid of a measurement id; Grid::Count for STATUS and ids outside 0..16.
    static Grid GridOf(int id);
    // The column of `Units` that holds a measurement's unit: the id, but CN and POWER swap columns 2 and 3.
    static int UnitColumn(int id) { return id == CN ? 2 : id == POWER ? 3 : id; }

    CDataLoggerParser();

    // --- Stored data (see the readers for what fills what) ---
    std::vector<DataLoggerTestPoint> TestPoints;
    std::array<DataLoggerChannelRecord, kChannelRecords> Channels;
    uint8_t Day = 0, Hour = 0, Minute = 0, InfoLength = 0, Kind = 0;
    int ChannelCount = 0;
    int TestPointCount = 0;
    int Year = 0;
    int NonDbUnitSeen = 0, DbSeen = 0, DbmSeen = 0, DbmvSeen = 0, DbuvSeen = 0, KhzSeen = 0, DbuvmSeen = 0;
    int ChannelParamCount = 0;
    uint8_t AttenuationTest = 0;
    std::wstring HeaderText;
    std::array<std::wstring, kMaxChannels> ChannelParams;
    std::wstring MonthName;
    std::wstring SerialNumber;
    std::wstring CommonParams;
    std::array<std::array<std::wstring, kMeasurements>, kMaxChannels> Units; // [channel][unit column]
    int Source = 0;                                                          // 1 binary, 2 XML
    uint8_t PointDetails = 0;
    uint8_t XmlAttenuationTest = 0;
    uint8_t XmlReadComplete = 0;
    std::wstring CurrentDate, CurrentTime, CurrentBand;
    DataLoggerTestPoint CurrentTestPoint;

    // --- Cells. Reads outside the tables give the empty text (or status 0); writes outside them are dropped.
    // ---
    const std::wstring& GridText(Grid grid, int point, int channel) const;
    void SetGridText(Grid grid, int point, int channel, std::wstring_view text);
    // The display text of a value without its unit, by channel, measurement id and test point.
    const std::wstring& ValueText(int channel, int id, int point) const;
    void SetValueText(int channel, int id, int point, std::wstring_view text);
    // The same cell as an id of the store's pool of distinct texts (0 the empty text), for copies that
    // translate each distinct text once instead of each cell.
    uint32_t ValueTextId(int channel, int id, int point) const;
    const std::wstring& PooledText(uint32_t textId) const { return pool_.Text(textId); }
    // 0 unlocked, 1 locked, 2 anything else.
    uint8_t Status(int point, int channel) const;
    void SetStatus(int point, int channel, uint8_t status);

    // --- Vocabulary ---
    static std::wstring GetMeasurementName(uint8_t id);
    static int GetMeasurementId(std::wstring_view title);
    static std::wstring GetStandardWord(uint8_t code);
    static std::wstring GetMonthName(uint8_t month);
    static std::wstring GetTestTypeName(int kind);

    void Clear();
    void NoteUnit(std::wstring_view unit);
    static std::wstring ApplyRange(std::wstring_view range, std::wstring_view value);
    int FindChannel(std::wstring_view name, int count, float frequency) const;

    // --- File checks of the report pages ---
    bool CheckFileExists(const std::wstring& folder, const std::wstring& name);
    bool CheckBinaryFile(const std::wstring& folder, const std::wstring& name);
    bool IsBinaryFile(const std::wstring& folder, const std::wstring& name) const;

    // --- Binary ".dl" files ---
    bool ReadBinaryDataLogger(const std::wstring& folder, const std::wstring& name);
    // The same for file content already in memory; `name` is the file name its messages show.
    bool ReadBinaryContent(std::string_view content, const std::wstring& name);
    bool ReadPlanBlock(const uint8_t* block, int length);
    void AddCommonParameter(uint8_t type, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4);

    // --- XML data logger files ---
    // Reads the channel set or attenuation test named `setName` of the file; `band` is not used.
    void ReadXmlDataLogger(const std::wstring& folder, const std::wstring& file, const std::wstring& setName,
                           const std::wstring& band, uint8_t pointDetails);
    // True when the file's top node holds an item and its first child is named exactly `name`.
    static bool IsXmlRoot(const std::wstring& folder, const std::wstring& file, const std::wstring& name);
    static std::wstring GetXmlAttribute(const XmlTreeNode& node, const wchar_t* name);
    // The service information tree of a channel: accepted, nothing of it is stored.
    void ReadStandardFamilies(const XmlTreeNode& node, int index);

    // --- Main files whose test points live in child files ---
    static bool HasChildFiles(const std::wstring& folder, const std::wstring& file);
    // Joins the main file and its child files into Files/TEMP of the data folder under the main file's name.
    static bool MergeChildFiles(const std::wstring& folder, const std::wstring& file);

private:
    void BeginBinaryRead();
    void ReadTestPoints(const XmlTreeNode& test);
    bool FindRequestedSet(const XmlTreeNode& point);
    bool HasRequestedSet(const XmlTreeNode& point) const;
    void ReadGps(const XmlTreeNode& point);
    void ReadChannelSet(const XmlTreeNode& set, int row);
    void ReadAttenuationTest(const XmlTreeNode& test);
    void ReadStandard(const XmlTreeNode& standard, int column, int row);
    void ReadParameters(const XmlTreeNode& node, int column, int row);
    void ReadMeasures(const XmlTreeNode& node, int column, int row);
    void ReadStatus(const XmlTreeNode& node, int column, int row);
    void ReadPriority(const XmlTreeNode& node, int column, int row);
    void ReadLayer(const XmlTreeNode& node, int column, int row) { ReadPriority(node, column, row); }
    void ReadIsi(const XmlTreeNode& node, int column, int row);
    void ReadPlp(const XmlTreeNode& node, int column, int row);
    void ReadProfile(const XmlTreeNode& node, int column, int row);
    void ReadDataSlices(const XmlTreeNode& standard, int column, int row);
    void DropOnce(const std::wstring& what);

    // Working state of one XML read.
    int channelCursor_ = 0;
    int currentColumn_ = 0;
    int attenuationRow_ = 0;
    bool dropLogged_ = false;

    size_t GridCell(Grid grid, int point, int channel) const;

    TextPool pool_;
    SparseIdTable grids_;
    SparseIdTable values_;
    std::vector<uint8_t> status_; // by test point and channel, up to the last test point written
};

} // namespace ax
