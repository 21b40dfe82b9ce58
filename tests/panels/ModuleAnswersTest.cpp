// Commands, answers and files of the module panels, as tables.

#include "panels/ModuleAnswers.h"

#include <gtest/gtest.h>

using namespace panels;

namespace {

// ASCII ACK. runReport joins the axis status words with it, so the chain gets them as one reply
// field and has to split them itself.
const QChar ack = QChar(0x06);

// An extension counts only in the last path component: the dot in "/tmp/v1.2/" does not stop
// ".txt" from being added. An extension already there stays, whatever its case or kind, and an
// empty path stays empty rather than turning into ".txt".
TEST(ModuleAnswers, TextFilesGetTheirExtensionWhenTypedWithoutOne) {
  const struct {
    const char* chosen;
    const char* saved;
  } cases[] = {{"/tmp/Bericht", "/tmp/Bericht.txt"},       {"/tmp/Version.txt", "/tmp/Version.txt"},
               {"/tmp/ADSave1.TXT", "/tmp/ADSave1.TXT"},   {"/tmp/report.log", "/tmp/report.log"},
               {"/tmp/v1.2/Bericht", "/tmp/v1.2/Bericht.txt"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(TextFilePath(c.chosen), c.saved) << c.chosen;
}

TEST(ModuleAnswers, DigitalIoCommandsAndLamps) {
  EXPECT_EQ(IoReadCommands(3), (QStringList{"EG3R", "AG3R", "SIO3"}));
  EXPECT_EQ(IoSetCommand(1, 2, true), "A1.2S");
  EXPECT_EQ(IoSetCommand(1, 2, false), "A1.2R");
  EXPECT_EQ(IoStatusResetCommand(1), "AG1S0 SIOC1");
  // The reply fields after the job name are inputs, outputs and fault status, in that order. 65537
  // is 0x10001, which lights the first lamp only.
  const IoState state = DecodeIoRead({"WXP_IO_READ", "5", "255", "65537"});
  EXPECT_EQ(state.inputs, 5);
  EXPECT_EQ(state.outputs, 255);
  EXPECT_EQ(state.faults, (FaultLamps{true, false}));
  // A reply that is too short or holds no number decodes to the default state, with everything
  // off.
  EXPECT_EQ(DecodeIoRead({"WXP_IO_READ", "x"}), IoState{});
  struct Case {
    std::int64_t status;
    FaultLamps lamps;
  };
  // Bit 0 gates both lamps; bit 16 then picks the first and bit 17 the second. 65537 is 0x10001
  // and 131073 is 0x20001, so each lights one lamp, 0x30001 lights both, and 65536 lights none
  // because bit 0 is clear.
  for (const Case& c : {Case{65537, {true, false}}, Case{131073, {false, true}}, Case{65536, {false, false}},
                        Case{0x30001, {true, true}}}) {
    EXPECT_EQ(FaultLampsOf(c.status), c.lamps) << c.status;
  }
}

TEST(ModuleAnswers, MainStatusLampsAndDisplayKind) {
  // 129 is 128 + 1, so bits 7 and 0 are set; lamp n follows bit n.
  const auto lamps = MainStatusLamps(129);
  for (int bit = 0; bit < kMainStatusLamps; ++bit) EXPECT_EQ(lamps[std::size_t(bit)], bit == 0 || bit == 7) << bit;
  // 0xE000 sets bits 13 to 15 only. They lie above the lamps, so nothing may light.
  const auto high = MainStatusLamps(0xE000);
  for (bool on : high) EXPECT_FALSE(on);
  EXPECT_EQ(DisplayKindCommand(2), "TT=2");
  EXPECT_EQ(DisplayKindOf("3"), 3);
  EXPECT_EQ(DisplayKindOf("4"), std::nullopt);
  EXPECT_EQ(DisplayKindOf(""), std::nullopt);
}

TEST(ModuleAnswers, StatusWordTexts) {
  struct Case {
    const char* answer;
    const char* text;
  };
  // The text is the low 32 bits as two groups of four hex digits. 4294967296 is 2^32 and wraps to
  // zero, -1 becomes all ones, and an answer that is no number reads as zero.
  for (const Case& c : {Case{"255", "0000 00FF"}, Case{"0", "0000 0000"}, Case{"4294967295", "FFFF FFFF"},
                        Case{"4294967296", "0000 0000"}, Case{"-1", "FFFF FFFF"}, Case{"junk", "0000 0000"}}) {
    EXPECT_EQ(StatusWordText(c.answer), c.text) << c.answer;
  }
  const struct {
    // A single axis leaves a trailing blank after its command while several axes are joined
    // without one. Zero axes give an empty command.
    int module, axes;
    const char* command;
  } commands[] = {{2, 4, "2.1SE 2.2SE 2.3SE 2.4SE"}, {1, 1, "1.1SE "}, {12, 1, "12.1SE "}, {3, 0, ""}};
  for (const auto& c : commands) EXPECT_EQ(AxisStatusCommand(c.module, c.axes), c.command) << c.module << "/" << c.axes;
}

// Runs the report chain over a module list, answering as a controller would.
struct ReportRun {
  QByteArray bytes;
  QStringList commands;
  StatusReportChain::Outcome outcome = StatusReportChain::Outcome::Continue;
};

// Feeds each job the chain asks for with a made-up reply until the outcome is no longer Continue.
// The reply starts with the job's own name, as the chain tells replies apart by it. All axis jobs
// get the same status words.
ReportRun runReport(const QStringList& modules, const QStringList& axisStatus = {}) {
  StatusReportChain chain;
  ReportRun run;
  StatusReportChain::Job job = chain.Start();
  // The bound turns a chain that does not end into a failed outcome check instead of a hanging
  // test, since the outcome then stays Continue.
  for (int guard = 0; guard < 200; ++guard) {
    run.commands << job.commands;
    QStringList reply{job.name};
    unsigned char status = 6;
    if (job.name == "WXP_MAIN_STAT_SAVE_1") {
      reply << "WXP-MAIN" << "V1.00" << "CAN" << "00:11:22" << "255";
    } else if (job.name == "WXP_MAIN_STAT_SAVE_2") {
      // The command is "IM" plus the module number, so mid(2) leaves the number. Module n is entry
      // n - 1 of the list; the first number past the list gets status 21 instead of an
      // acknowledge, which is how the chain learns that the modules have ended.
      const int n = job.commands[0].mid(2).toInt();
      if (n > modules.size()) status = 21;
      else reply << QStringLiteral("V%1.0").arg(n) << modules[n - 1];
    } else {
      reply << axisStatus.join(ack);
    }
    // OnReply also replaces job with the next one to send. The date is fixed so that the report
    // bytes can be compared exactly.
    run.outcome = chain.OnReply(status, reply, QDate(2026, 3, 7), job);
    if (run.outcome != StatusReportChain::Outcome::Continue) break;
  }
  run.bytes = chain.Bytes();
  return run;
}

// What the WXP_MAIN_STAT_SAVE_1 reply turns into: the main module is number 0, and its status
// field 255 appears as 0000 00FF. Every report starts with these bytes.
const QByteArray kHeader =
    "Date: 07.03.2026\r\n\r\n"
    "Modul 0:\r\n*********** WXP-MAIN **********\r\n"
    "Feldbus:  CAN\r\n"
    "Mac-Addr: 00:11:22\r\n"
    "V1.00\r\n\r\n**** Systemstatus (HEX) ****\r\n"
    "ST: 0000 00FF\r\n****************************\r\n\r\n";

TEST(ModuleAnswers, StatusReportBytesForModuleLists) {
  struct Case {
    QStringList modules;
    QByteArray body;
  };
  // Axis status lines are numbered by axis module, not by slot: VUHM-4 is in slot 3 but is the
  // first axis module, so its lines begin with 1.1. The KEGM modules have no status block and do
  // not count.
  const Case cases[] = {
      {{}, {}},
      {{"KEGM-8", "KEGM-8", "VUHM-4"},
       "Modul 1:\r\n********** KEGM-8 **********\r\nV1.0\r\n****************************\r\n\r\n"
       "Modul 2:\r\n********** KEGM-8 **********\r\nV2.0\r\n****************************\r\n\r\n"
       "Modul 3:\r\n********** VUHM-4 **********\r\nV3.0\r\n\r\n***** Achsstatus (HEX) *****\r\n"
       "1.1: 0000 0001\r\n1.2: 0000 0010\r\n1.3: 0000 00FF\r\n1.4: 0001 0000\r\n"
       "****************************\r\n\r\n"},
      // An axis module without a status block still counts: the next is axis module 2.
      {{"R4WM", "R4QM"},
       "Modul 1:\r\n********** R4WM **********\r\nV1.0\r\n****************************\r\n\r\n"
       "Modul 2:\r\n********** R4QM **********\r\nV2.0\r\n\r\n***** Achsstatus (HEX) *****\r\n"
       "2.1: 0000 0001\r\n****************************\r\n\r\n"},
  };
  for (const Case& c : cases) {
    const ReportRun run = runReport(c.modules, {"1", "16", "255", "65536"});
    EXPECT_EQ(run.outcome, StatusReportChain::Outcome::Complete);
    EXPECT_EQ(run.bytes, kHeader + c.body) << c.modules.join(',').toStdString();
  }
  // The type name without its "-4" suffix still means four axes, and the module is addressed as
  // axis module 1 behind the two KEGM modules.
  const ReportRun axes = runReport({"KEGM", "KEGM", "VUHM"}, {"1", "2", "3", "4"});
  EXPECT_TRUE(axes.commands.contains("1.1SE 1.2SE 1.3SE 1.4SE"));
  EXPECT_EQ(axes.commands.first(), "IM0");
}

TEST(ModuleAnswers, StatusReportEndsAfterSixtyFourSlotsAndBoundsAxisFields) {
  QStringList many;
  for (int i = 0; i < 100; ++i) many << "KEGM";
  // Of the 100 modules offered, 64 are reported; the chain then gives up with TooManyModules but
  // keeps the blocks gathered so far.
  const ReportRun run = runReport(many);
  EXPECT_EQ(run.outcome, StatusReportChain::Outcome::TooManyModules);
  EXPECT_TRUE(run.bytes.contains("Modul 64:"));
  EXPECT_FALSE(run.bytes.contains("Modul 65:"));
  // An R4QM has one axis, so the second and third status words are dropped and the closing stars
  // follow 1.1 directly.
  const ReportRun extra = runReport({"R4QM"}, {"1", "2", "3"});
  EXPECT_TRUE(extra.bytes.contains("1.1: 0000 0001\r\n****"));
  EXPECT_FALSE(extra.bytes.contains("1.2:"));
}

TEST(ModuleAnswers, ChannelTypes) {
  EXPECT_EQ(ChannelTypeQueries(2).first(), "AD2.1T");
  EXPECT_EQ(ChannelTypeQueries(2).last(), "DA2.4T");
  EXPECT_EQ(ChannelTypeSetCommands(true, 2, {0, 1, 1, 2}),
            (QStringList{"AD2.1T0", "AD2.2T1", "AD2.3T1", "AD2.4T2"}));
  EXPECT_EQ(ChannelTypeSetCommands(false, 1, {0, 0, 0, 0}).first(), "DA1.1T0");
  // Only 0, 1 and 2 are channel types; anything else gives no type instead of a default one.
  for (const char* bad : {"3", "-1", "", "x"}) EXPECT_EQ(ChannelTypeOf(bad), std::nullopt) << bad;
  EXPECT_EQ(ChannelTypeOf("2"), 2);
}

TEST(ModuleAnswers, AnalogInputTexts) {
  struct Case {
    int value;
    int type;
    const char* text;
  };
  // Type 1 is bipolar with 8192 as 10 V, while types 0 and 2 reach 10 V and 20 mA at 16384. So
  // -8192 / 8192 * 10 gives -10.000 V. An unknown type yields an empty text.
  for (const Case& c : {Case{-8192, 1, "-10.000 V"}, Case{8192, 1, "10.000 V"}, Case{16384, 2, "20.000 mA"},
                        Case{16384, 0, "10.000 V"}, Case{0, 0, "0.000 V"}, Case{5, 7, ""}}) {
    EXPECT_EQ(AnalogInputText(c.value, c.type), c.text) << c.value << " " << c.type;
  }
  EXPECT_EQ(AnalogInputRange(1), (BarRange{-8192, 8192}));
  EXPECT_EQ(AnalogInputRange(2), (BarRange{0, 16384}));
  EXPECT_EQ(AnalogInputDataCommands(1), (QStringList{"AD1.1", "AD1.2", "AD1.3", "AD1.4", "SAIO1"}));
}

TEST(ModuleAnswers, AnalogOutputTextsAndScales) {
  struct Case {
    int position;
    int type;
    bool volts;
    const char* text;
  };
  // Outputs use a wider raw scale than inputs: 32767 is 10 V for type 1, and 65535 is full scale
  // for types 0 and 2. With volts off the raw number is shown as it is.
  for (const Case& c : {Case{-32767, 1, true, "-10.000 V"}, Case{32767, 1, true, "10.000 V"},
                        Case{65535, 2, true, "20.000 mA"}, Case{65535, 0, true, "10.000 V"},
                        Case{123, 2, false, "123"}, Case{1, 9, true, ""}}) {
    EXPECT_EQ(AnalogOutputText(c.position, c.type, c.volts), c.text) << c.position;
  }
  struct Scale {
    int type;
    bool volts;
    std::array<const char*, 5> labels;
  };
  // The inner raw labels are multiples of 16384 and only the ends are the true limits. That is why
  // the fourth label is 49152, although three quarters of 65535 would be 49151.25.
  for (const Scale& s : {Scale{0, true, {"0.0 V", "2.5 V", "5.0 V", "7.5 V", "10.0 V"}},
                         Scale{1, true, {"-10.0 V", "-5.0 V", "0.0 V", "5.0 V", "10.0 V"}},
                         Scale{2, true, {"0.0mA", "5.0mA", "10.0mA", "15.0mA", "20.0mA"}},
                         Scale{0, false, {"0", "16384", "32768", "49152", "65535"}},
                         Scale{1, false, {"-32767", "-16384", "0", "16384", "32767"}},
                         Scale{2, false, {"0", "16384", "32768", "49152", "65535"}}}) {
    const auto labels = AnalogOutputScaleLabels(s.type, s.volts);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(labels[i], s.labels[i]) << s.type << s.volts << i;
  }
  EXPECT_EQ(AnalogOutputSetCommand(1, 2, 32768), "DA1.2=32768");
  EXPECT_EQ(AnalogOutputDataCommands(1).last(), "DA1.4T");
}

TEST(ModuleAnswers, SamplingIntervalsBothWays) {
  struct Case {
    int index;
    int code;
    const char* text;
  };
  // A code counts thirtieths of a millisecond: 29 / 30 ms is 966.67 µs and 270 / 30 is 9 ms. The
  // list runs in single codes up to index 28, then in steps of 1 ms, from 10 ms in steps of 5 ms
  // and from 50 ms in steps of 10 ms.
  for (const Case& c : {Case{0, 1, "33.33 \u00b5s"}, Case{28, 29, "966.67 \u00b5s"}, Case{29, 30, "1 ms"},
                        Case{37, 270, "9 ms"}, Case{38, 300, "10 ms"}, Case{45, 1350, "45 ms"},
                        Case{46, 1500, "50 ms"}, Case{51, 3000, "100 ms"}}) {
    EXPECT_EQ(IntervalCode(c.index), c.code) << c.index;
    EXPECT_EQ(IntervalText(c.index), QString::fromUtf8(c.text)) << c.index;
    EXPECT_EQ(IntervalIndex(c.code), c.index) << c.code;
  }
  // Every list entry must survive the way to its code and back, so no two entries may share a
  // code. Codes just outside the list have no index.
  for (int i = 0; i < kIntervalEntries; ++i) EXPECT_EQ(IntervalIndex(IntervalCode(i)), i) << i;
  EXPECT_EQ(IntervalIndex(0), std::nullopt);
  EXPECT_EQ(IntervalIndex(3001), std::nullopt);
}

TEST(ModuleAnswers, SamplingMemory) {
  EXPECT_EQ(FillPercent(8191), 100);
  EXPECT_EQ(FillPercent(0), 0);
  EXPECT_EQ(FillPercent(4096), 50);
  // A block holds 128 samples and a started block counts as a whole one, so 129 samples need 2.
  // The result is capped at 64 blocks, the full 8192 samples, however large the fill level read.
  EXPECT_EQ(BlocksFor(129), 2);
  EXPECT_EQ(BlocksFor(128), 1);
  EXPECT_EQ(BlocksFor(0), 0);
  EXPECT_EQ(BlocksFor(8192), 64);
  EXPECT_EQ(BlocksFor(1 << 30), 64);
  // The separator after the last field is optional and adds no empty field. A block with too many
  // separators is cut to kSampleBlock fields.
  EXPECT_EQ(SampleBlockFields("12;-7;3;"), (QStringList{"12", "-7", "3"}));
  EXPECT_EQ(SampleBlockFields("12;-7;3"), (QStringList{"12", "-7", "3"}));
  EXPECT_TRUE(SampleBlockFields("").isEmpty());
  EXPECT_EQ(SampleBlockFields(QString(1000, u';')).size(), kSampleBlock);
  // Samples are written exactly as the controller sent them, blanks and non-numbers included, each
  // ended by CR LF.
  EXPECT_EQ(SampleFileBytes({"12", " -7", "x"}), QByteArray("12\r\n -7\r\nx\r\n"));
  EXPECT_EQ(SampleFileBytes({}), QByteArray());
  EXPECT_EQ(SampleTypeCommand(2), "AD2.1T AD2.2T AD2.3T AD2.4T AD2ZR");
  EXPECT_EQ(SampleStartCommand(1, 30, 2), "AD1Z30 AD1.2R");
  EXPECT_EQ(SampleStopCommand(1, 2), "AD1.2S");
  EXPECT_EQ(SampleBlockCommand(1, 64), "AD1B64");
  // Plot values are full scale minus sample, since screen coordinates grow downwards: with 8192 as
  // full scale, 8192 lands at 0 and -8192 at 16384.
  const SamplePlot bipolar = SamplePlotFor({"0", "8192", "-8192"}, 1);
  EXPECT_EQ(bipolar.fullScale, 8192);
  EXPECT_EQ(bipolar.values, (QList<qint32>{8192, 0, 16384}));
  EXPECT_EQ(SamplePlotFor({"16384"}, 0).values, (QList<qint32>{0}));
}

TEST(ModuleAnswers, PidModule) {
  // The divisors arrive in reverse order: the last field belongs to the first channel. A zero,
  // empty or unreadable field becomes 1, so the later division is harmless.
  const auto divisors = PidDivisors("1;2;4;8");
  EXPECT_EQ(divisors, (std::array<double, 4>{8, 4, 2, 1}));
  EXPECT_EQ(PidDivisors("0;;x;"), (std::array<double, 4>{1, 1, 1, 1}));
  EXPECT_EQ(PidDivisors(""), (std::array<double, 4>{1, 1, 1, 1}));
  const ChannelScale d = ChannelScaleOf(u'd');
  EXPECT_EQ(d.unit, QString::fromUtf8("\u00b0C"));
  EXPECT_EQ(d.range, (BarRange{0, 600}));
  EXPECT_EQ(ChannelScaleOf(u'V').blocks, 8);
  EXPECT_EQ(ChannelScaleOf(u'x').range, (BarRange{0, 100}));
  // 235 / 10 is 23.5. The bar position is 300 plus the whole part, hence 323, and a value above
  // zero counts as warm. A divisor of 0 acts as 1: 5 gives 305.
  const AnalogReading t = PidReading("235", 10.0, d.unit);
  EXPECT_EQ(t.text, QString::fromUtf8("23.50 \u00b0C"));
  EXPECT_EQ(t.barPosition, 323);
  EXPECT_TRUE(t.warm);
  EXPECT_FALSE(PidReading("0", 1.0, "V").warm);
  EXPECT_TRUE(PidReading("0.01", 1.0, "V").warm);
  EXPECT_EQ(PidReading("5", 0.0, "").barPosition, 305);
  EXPECT_EQ(PidAnalogCommand(1, "TK"), "TK1.1 TK1.2 TK1.3 TK1.4");
  EXPECT_EQ(PidGetCommand(3),
            "ADM3.1P ADM3.1I ADM3.1D ADM3.1R ADM3.2P ADM3.2I ADM3.2D ADM3.2R ADM3.3P ADM3.3I ADM3.3D ADM3.3R "
            "ADM3.4P ADM3.4I ADM3.4D ADM3.4R ADM3.4F");
  // The fields run P, I, D, R for each channel, with F of channel 4 last. Numbering them by index
  // shows any swap in the command.
  QStringList values;
  for (int i = 0; i < kPidFields; ++i) values << QString::number(i);
  EXPECT_EQ(PidSetCommand(1, values),
            "ADM1.1P=0 ADM1.1I=1 ADM1.1D=2 ADM1.1R=3 ADM1.2P=4 ADM1.2I=5 ADM1.2D=6 ADM1.2R=7 ADM1.3P=8 "
            "ADM1.3I=9 ADM1.3D=10 ADM1.3R=11 ADM1.4P=12 ADM1.4I=13 ADM1.4D=14 ADM1.4R=15 ADM1.4F=16");
  // What the controller answers goes back as it means it; what could end
  // the command or is no number does not go at all.
  const struct {
    const char* text;
    const char* sent;  // nullptr: refused
  } cases[] = {{"  12", "12"},   {"1.5E2", "1.5E2"}, {"1e5", "1e5"},   {" -3 ", "-3"},    {"+.5e-3", "+.5e-3"},
               {"", nullptr},    {"   ", nullptr},  {"1 SA", nullptr}, {"1 5", nullptr},  {"1\r", nullptr},
               {"\t1", nullptr}, {"abc", nullptr},  {"1e", nullptr},   {"e5", nullptr},   {"1.5E2.1", nullptr}};
  for (const auto& c : cases) {
    // Index 5 is ADM1.2I, a field in the middle of the command, so the blanks on both sides in the
    // check below prove that the whole value went out. Leading and trailing blanks are trimmed,
    // but a tab or CR is refused.
    QStringList changed = values;
    changed[5] = c.text;
    EXPECT_EQ(IsPidValue(c.text), c.sent != nullptr) << c.text;
    const std::optional<QString> command = PidSetCommand(1, changed);
    if (!c.sent) {
      EXPECT_EQ(command, std::nullopt) << c.text;
      continue;
    }
    ASSERT_TRUE(command.has_value()) << c.text;
    EXPECT_TRUE(command->contains(QStringLiteral(" ADM1.2I=%1 ").arg(c.sent))) << command->toStdString();
  }
  values[0] = "-1.5";
  EXPECT_TRUE(PidSetCommand(1, values).has_value());
  // One value short refuses the whole command rather than sending part of it.
  EXPECT_EQ(PidSetCommand(1, values.mid(0, 16)), std::nullopt);
}

}  // namespace
