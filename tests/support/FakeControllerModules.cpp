// The fake controller's side of the WXP module panels: the main module's
// identification and status, digital I/O modules, analog modules with their
// channel types, values and the 8192-sample memory, and the PID/PWM and
// temperature modules' answers.

#include "support/FakeController.h"

namespace testsupport {

namespace {

FakeAnswer ack(QByteArray data = {}) { return FakeAnswer{kFakeAck, std::move(data)}; }
// The handlers' lambdas deduce their return type, so every return in one must have the same type;
// this wraps the ACK in the optional that a refusal has to use too.
std::optional<FakeAnswer> answer(QByteArray data = {}) { return std::optional(ack(std::move(data))); }
using Match = QRegularExpressionMatch;

void installMainModule(FakeController& fake) {
  // Unlike the firmware commands' "IV<n>", this one never refuses a module number. Where both are
  // installed on one controller, the one added later answers.
  fake.addCommand(QStringLiteral("IV([0-9]+)"), [](const Match& m, FakeDevice& d) {
    return answer(d.moduleVersions.value(m.captured(1).toInt(), "V1.00"));
  });
  fake.addCommand(QStringLiteral("IC3T"), [](const Match&, FakeDevice& d) { return answer(d.fieldBus); });
  fake.addCommand(QStringLiteral("IMR"), [](const Match&, FakeDevice& d) { return answer(d.macAddress); });
  // This does not catch "STC", since a pattern has to match the whole command.
  fake.addCommand(QStringLiteral("ST"), [](const Match&, FakeDevice& d) {
    return answer(QByteArray::number(d.systemStatus));
  });
  fake.addCommand(QStringLiteral("STC"), [](const Match&, FakeDevice& d) {
    d.systemStatus = 0;
    return answer();
  });
  fake.addCommand(QStringLiteral("IPTR"), [](const Match&, FakeDevice& d) { return answer(d.language); });
  fake.addCommand(QStringLiteral("TTR"), [](const Match&, FakeDevice& d) {
    return answer(QByteArray::number(d.displayKind));
  });
  fake.addCommand(QStringLiteral("TT=([0-9]+)"), [](const Match& m, FakeDevice& d) {
    d.displayKind = m.captured(1).toInt();
    return answer();
  });
  // Axis status of the report: "<k>.<a>SE".
  fake.addCommand(QStringLiteral("([0-9]+\\.[0-9]+)SE"), [](const Match& m, FakeDevice& d) {
    // The key is the axis address alone, "1.2" for "1.2SE"; an axis without an entry reads "0".
    return answer(d.statusWords.value(m.captured(1).toLatin1(), "0"));
  });
}

// Each module's outputs are one bit mask in ioOutputs, output 1 being bit 0. The group commands
// read or replace the whole mask as a decimal number, the single-output command changes one bit of
// it, so both views agree.
void installDigitalIo(FakeController& fake) {
  fake.addCommand(QStringLiteral("EG([0-9]+)R"), [](const Match& m, FakeDevice& d) {
    return answer(QByteArray::number(d.ioInputs.value(m.captured(1).toInt())));
  });
  fake.addCommand(QStringLiteral("AG([0-9]+)R"), [](const Match& m, FakeDevice& d) {
    return answer(QByteArray::number(d.ioOutputs.value(m.captured(1).toInt())));
  });
  fake.addCommand(QStringLiteral("AG([0-9]+)S([0-9]+)"), [](const Match& m, FakeDevice& d) {
    d.ioOutputs[m.captured(1).toInt()] = m.captured(2).toInt();
    return answer();
  });
  fake.addCommand(QStringLiteral("A([0-9]+)\\.([1-8])([SR])"), [](const Match& m, FakeDevice& d) {
    // operator[] creates a missing module's entry as 0, so the first switch starts with all
    // outputs off.
    int& outputs = d.ioOutputs[m.captured(1).toInt()];
    // "A2.3S" gives bit 4, so a mask of 1 becomes 5; "A2.3R" then brings it back to 1.
    const int bit = 1 << (m.captured(2).toInt() - 1);
    outputs = m.captured(3) == QLatin1String("S") ? (outputs | bit) : (outputs & ~bit);
    return answer();
  });
  fake.addCommand(QStringLiteral("SIO([0-9]+)"), [](const Match& m, FakeDevice& d) {
    return answer(QByteArray::number(d.ioStatus.value(m.captured(1).toInt())));
  });
  fake.addCommand(QStringLiteral("SIOC([0-9]+)"), [](const Match& m, FakeDevice& d) {
    // Without its entry the module's status reads 0 again through the default of value().
    d.ioStatus.remove(m.captured(1).toInt());
    return answer();
  });
}

void installAnalog(FakeController& fake) {
  // Channel values and types: "AD1.2", "DA1.2", "AD1.2T", "DA1.2T".
  fake.addCommand(QStringLiteral("((?:AD|DA)[0-9]+\\.[1-4]T?)"), [](const Match& m, FakeDevice& d) {
    return answer(d.analog.value(m.captured(1).toLatin1(), "0"));
  });
  // The digits after "T" make this a write: "AD1.2T3" stores "3" under "AD1.2T", where the read
  // above finds it.
  fake.addCommand(QStringLiteral("((?:AD|DA)[0-9]+\\.[1-4]T)([0-9]+)"), [](const Match& m, FakeDevice& d) {
    d.analog[m.captured(1).toLatin1()] = m.captured(2).toLatin1();
    return answer();
  });
  // Only "DA" channels can be set by command; an "AD" value has to be put into d.analog by the
  // test.
  fake.addCommand(QStringLiteral("(DA[0-9]+\\.[1-4])=(-?[0-9]+)"), [](const Match& m, FakeDevice& d) {
    d.analog[m.captured(1).toLatin1()] = m.captured(2).toLatin1();
    return answer();
  });
  // The module number is matched but not used: one analogStatus serves all modules, and clearing
  // it for one clears it for all.
  fake.addCommand(QStringLiteral("SAIO([0-9]+)"), [](const Match&, FakeDevice& d) {
    return answer(QByteArray::number(d.analogStatus));
  });
  fake.addCommand(QStringLiteral("SAIOC([0-9]+)"), [](const Match&, FakeDevice& d) {
    d.analogStatus = 0;
    return answer();
  });
  // Sampling memory.
  fake.addCommand(QStringLiteral("AD[0-9]+ZR"), [](const Match&, FakeDevice& d) {
    return answer(QByteArray::number(d.sampleInterval));
  });
  fake.addCommand(QStringLiteral("AD[0-9]+Z([0-9]+)"), [](const Match& m, FakeDevice& d) {
    d.sampleInterval = m.captured(1).toInt();
    return answer();
  });
  // Starting a recording only notes the channel. It adds no samples, so a test fills sampleMemory
  // itself.
  fake.addCommand(QStringLiteral("AD[0-9]+\\.([1-4])R"), [](const Match& m, FakeDevice& d) {
    d.recordingChannel = m.captured(1).toInt();
    return answer();
  });
  // Channel 0 stands for no recording; a stop for any channel ends the one noted.
  fake.addCommand(QStringLiteral("AD[0-9]+\\.([1-4])S"), [](const Match&, FakeDevice& d) {
    d.recordingChannel = 0;
    return answer();
  });
  fake.addCommand(QStringLiteral("AD[0-9]+W"), [](const Match&, FakeDevice& d) {
    return answer(QByteArray::number(d.sampleMemory.size()));
  });
  fake.addCommand(QStringLiteral("AD[0-9]+B([0-9]+)"), [](const Match& m, FakeDevice& d) {
    const int block = m.captured(1).toInt();
    // Blocks count from 1 and hold 128 samples. With 130 samples block 2 starts at index 128 and
    // is answered, block 3 would start at 256 and gets NAK; an empty memory refuses block 1 too.
    if (block < 1 || (block - 1) * 128 >= d.sampleMemory.size()) return std::optional(FakeAnswer{kFakeNak, {}});
    QByteArray text;
    // mid() cuts the last block short, to 2 samples in that example. Each sample is followed by
    // ';', the last one included.
    for (const QByteArray& sample : d.sampleMemory.mid((block - 1) * 128, 128)) text += sample + ';';
    return answer(text);
  });
}

void installPid(FakeController& fake) {
  // Identification, values, analog inputs and temperatures by their command.
  fake.addCommand(QStringLiteral("(IPID[TES][0-9]+|ADM[0-9]+\\.[1-4][PIDRF]?|TK[0-9]+\\.[1-4]|[EA]MG[0-9]+R|SPID[0-9]+R)"),
                  [](const Match& m, FakeDevice& d) { return answer(d.pid.value(m.captured(1).toLatin1(), "0")); });
  // The part before "=" is the text of the matching read, so "ADM1.1P=50" makes "ADM1.1P" answer
  // "50". An empty value is stored as well and then reads back empty, not "0".
  fake.addCommand(QStringLiteral("(ADM[0-9]+\\.[1-4][PIDRF])=(.*)"), [](const Match& m, FakeDevice& d) {
    d.pid[m.captured(1).toLatin1()] = m.captured(2).toLatin1();
    return answer();
  });
  fake.addCommand(QStringLiteral("AM([0-9]+)\\.([1-4])([SR])"), [](const Match& m, FakeDevice& d) {
    // The mask is kept as decimal text under the group read's own command: after "AM1.2S" on an
    // unset module, "AMG1R" answers "2".
    const QByteArray key = "AMG" + m.captured(1).toLatin1() + "R";
    int outputs = d.pid.value(key, "0").toInt();
    const int bit = 1 << (m.captured(2).toInt() - 1);
    outputs = m.captured(3) == QLatin1String("S") ? (outputs | bit) : (outputs & ~bit);
    d.pid[key] = QByteArray::number(outputs);
    return answer();
  });
  // These are acknowledged without touching d.pid, so a status set under "SPID1R" stays as it was.
  fake.addCommand(QStringLiteral("(?:SPIDC|SL9XC)[0-9]+"), [](const Match&, FakeDevice&) { return answer(); });
}

}  // namespace

// No command matches patterns of two of these groups, so their order is free. Against other
// installers order counts, since the pattern added last is tried first.
void installModuleCommands(FakeController& fake) {
  installMainModule(fake);
  installDigitalIo(fake);
  installAnalog(fake);
  installPid(fake);
}

}  // namespace testsupport
