// A 100 000-line program (".apr", 10 000 comment blocks) and register list
// (".are") opened through the application's File Open, beside the same file
// in two string lists behind a minimal table model in a QTableView, both up
// to their first paint, in the same run; sorting and select all + copy of the
// opened grid beside a stable sort and a join of the same texts.
//
// Memory is the growth of the process's resident set over one open, with the
// previous document closed and the allocator trimmed first.

#include "documents/DocumentClasses.h"
#include "documents/ProgramView.h"
#include "documents/RegisterView.h"
#include "grid/GridCtrl.h"
#include "platform/Codec.h"
#include "platform/StringTable.h"
#include "platform/TextLines.h"
#include "platform/UserDialogs.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/Document.h"
#include "shell/ShellHooks.h"
#include "shell/TavriloCommApp.h"

#include <QApplication>
#include <QFile>
#include <QAbstractTableModel>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kLines = 100000;
constexpr int kCommentEvery = 10;

// Only ClassesFor does any work here: it passes the request on to the documents library. The other
// two hooks are empty, so a run registers no file types through them.
class Hooks : public shell::ShellHooks {
 public:
  void RegisterShellFileTypes(const std::vector<const platform::DocTemplate*>&) override {}
  void SetMenuBitmaps(QMenuBar*, int) override {}
  shell::TemplateClasses ClassesFor(unsigned templateId) override { return documents::DocumentClassesFor(templateId); }
};

// Answers every message with OK, so nothing waits for a user.
class SilentDialogs : public platform::UserDialogs {
 public:
  int messageBox(QWidget*, const QString&, const QString&, unsigned) override { return platform::IDOK; }
  // The file prompts return nothing, as QFileDialog does when cancelled; the benchmarks hand their
  // paths straight to OpenDocumentFile.
  QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};

// Collects the comment blocks apart from the program lines and appends them at the end, because a
// block names its line by number instead of standing beside it.
QByteArray programFile() {
  QByteArray data;
  QByteArray comments;
  for (int i = 1; i <= kLines; ++i) {
    data += "G1 X" + QByteArray::number(i % 977) + " Y" + QByteArray::number(i % 1013) + " F2000\r\n";
    if (i % kCommentEvery == 0) {
      const bool twoLines = (i / kCommentEvery) % 2 == 0;
      comments += "$" + QByteArray::number(i) + (twoLines ? ",2\r\n" : ",1\r\n");
      comments += "comment of line " + QByteArray::number(i) + "\r\n";
      if (twoLines) comments += "second line\r\n";
    }
  }
  return data + comments;
}

QByteArray registerFile() {
  QByteArray data;
  QByteArray comments;
  for (int i = 1; i <= kLines; ++i) {
    // Scatters the values so that sorting has work to do: 1 gives 7919, 13 gives 102947 - 100003 =
    // 2944. As 100003 is prime, no value repeats within the 100 000 lines, and the largest
    // product, 791 900 000, still fits an int.
    data += QByteArray::number((i * 7919) % 100003) + "\r\n";
    if (i % kCommentEvery == 0) comments += "$" + QByteArray::number(i) + ",1\r\nregister " + QByteArray::number(i) + "\r\n";
  }
  return data + comments + "<START>\r\n0\r\n</START>";
}

// Reads the status file word by word until the VmRSS label; the next word is the size in kB.
// Returns 0 when the label is not found, which would make a growth figure meaningless.
long residentKb() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
  }
  return 0;
}

// Members are destroyed in reverse order, so the application goes before the temporary directory
// and the dialogs. Keep app declared after both.
struct Fixture {
  Fixture() {
    // Set before the application exists, so that messages during InitInstance are answered too.
    platform::setUserDialogs(&dialogs);
    app = std::make_unique<CTavriloCommApp>(std::make_unique<Hooks>());
    app->SetCommandLine({QStringLiteral("kalvorin")});
    app->InitInstance();
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    app->m_nControllerType = 1;  // QTV: no line-length marks
    apr = write("big.apr", programFile());
    are = write("big.are", registerFile());
  }
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
  }
  // Clears the modified flag first, so that closing has no changes to ask about. Templates 105 and
  // 107 are both emptied, whichever file was opened last.
  void closeAll() {
    for (unsigned id : {105u, 107u}) {
      platform::DocTemplate* docTemplate = app->FindTemplate(id);
      for (platform::Document* document : docTemplate->GetDocuments()) {
        document->SetModifiedFlag(false);
        document->OnCloseDocument();
      }
    }
    QApplication::processEvents();
    // Hands freed heap pages back to the kernel. Otherwise the next document would reuse them, and
    // its growth in resident memory would come out too small.
    malloc_trim(0);
  }
  SilentDialogs dialogs;
  QTemporaryDir dir;
  std::unique_ptr<CTavriloCommApp> app;
  QString apr;
  QString are;
};

// Holds the one fixture by reference, so that main can destroy it while the QApplication is still
// alive; left to static destruction it would outlive it.
std::unique_ptr<Fixture>& fixtureSlot() {
  static std::unique_ptr<Fixture> f;
  return f;
}

// Built on first use, which is inside a benchmark and therefore after main has created the
// QApplication that the fixture's windows need.
Fixture& fixture() {
  if (!fixtureSlot()) fixtureSlot() = std::make_unique<Fixture>();
  return *fixtureSlot();
}

// Gives nullptr for a document that did not open and for any view other than these two, so callers
// must check the result.
grid::CGridCtrl* gridOf(platform::Document* document) {
  if (document == nullptr) return nullptr;
  if (auto* program = qobject_cast<CTavriloCommView*>(document->GetFirstView())) return program->m_pGrid;
  if (auto* registers = qobject_cast<documents::CRegisterView*>(document->GetFirstView())) return registers->m_pGrid;
  return nullptr;
}

// Times only the open and the events that follow it; closing and the memory readings happen while
// the clock is paused. The growth and rows are overwritten in each iteration, so the counters show
// the last one.
void openThroughFileOpen(benchmark::State& state, const QString& path) {
  Fixture& f = fixture();
  long growth = 0;
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.closeAll();
    const long before = residentKb();
    state.ResumeTiming();
    platform::Document* document = f.app->OpenDocumentFile(path);
    // Delivers the pending show and paint events inside the timed part, so the first paint counts
    // as part of opening.
    QApplication::processEvents();
    benchmark::DoNotOptimize(document);
    state.PauseTiming();
    growth = residentKb() - before;
    if (grid::CGridCtrl* grid = gridOf(document)) rows = grid->GetRowCount();
    state.ResumeTiming();
  }
  // The last iteration leaves its document open; closing it here keeps it out of the next
  // benchmark's memory baseline.
  f.closeAll();
  state.counters["rows"] = rows;
  state.counters["MB"] = static_cast<double>(growth) / 1024.0;
}

// The floor a Qt program can reach: the same file read and split as the
// document does, its lines and comments in two string lists behind a minimal
// table model, shown in a QTableView up to its first paint.
class TwoListModel final : public QAbstractTableModel {
 public:
  QStringList program;
  QStringList comments;
  // A valid parent is a cell, and cells of a flat table have no children, hence 0.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(program.size()); }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    // Indexes both lists with the same row, so comments must be as long as program even where a
    // line has no comment.
    return index.column() == 0 ? program[index.row()] : comments[index.row()];
  }
};

void readIntoTableView(benchmark::State& state, const QString& path, bool program) {
  long growth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    const long before = residentKb();
    state.ResumeTiming();
    auto model = std::make_unique<TwoListModel>();
    {
      QFile file(path);
      file.open(QIODevice::ReadOnly);
      const QStringList lines = platform::splitTextLines(file.readAll());
      // Ends up as the index of the first comment header or section tag, which is also the number
      // of data lines before it.
      qsizetype data = 0;
      while (data < lines.size() && !lines[data].startsWith(u'$') && !lines[data].startsWith(QStringLiteral("<START>"))) ++data;
      model->program = lines.mid(0, data);
      // Fills the list with empty strings, one per data line, so that blocks can be stored by row
      // in any order.
      model->comments.resize(data);
      for (qsizetype i = data; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith(u'$')) continue;
        // The header counts lines from 1: "$20,2" has its comma at index 3, so the two characters
        // after the dollar sign give 20 and the row is 19.
        const int row = lines[i].mid(1, lines[i].indexOf(u',') - 1).toInt() - 1;
        // A program header states its number of comment lines, 2 in "$20,2"; for a register file
        // one line is taken whatever the header says.
        const int count = program ? lines[i].mid(lines[i].indexOf(u',') + 1).toInt() : 1;
        // A header whose number does not parse gives 0 and so row -1, which this check drops along
        // with rows past the data.
        if (row >= 0 && row < data) model->comments[row] = lines.mid(i + 1, count).join("\r\n");
      }
    }
    auto view = std::make_unique<QTableView>();
    view->setModel(model.get());
    view->resize(800, 600);
    view->show();
    QApplication::processEvents();
    state.PauseTiming();
    growth = residentKb() - before;
    // The view holds a plain pointer to the model, so it goes first. Both are freed while the
    // clock is paused and before the next iteration trims the heap.
    view.reset();
    model.reset();
    state.ResumeTiming();
  }
  state.counters["MB"] = static_cast<double>(growth) / 1024.0;
}

// The argument is evaluated before the timed loop starts, so building the fixture on the first
// call is not measured.
void BM_OpenApr_FileOpen(benchmark::State& state) { openThroughFileOpen(state, fixture().apr); }
void BM_OpenApr_LeanTableModel(benchmark::State& state) { readIntoTableView(state, fixture().apr, true); }
void BM_OpenAre_FileOpen(benchmark::State& state) { openThroughFileOpen(state, fixture().are); }
void BM_OpenAre_LeanTableModel(benchmark::State& state) { readIntoTableView(state, fixture().are, false); }
BENCHMARK(BM_OpenApr_FileOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenApr_LeanTableModel)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenAre_FileOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenAre_LeanTableModel)->Unit(benchmark::kMillisecond)->Iterations(5);

// The program grid of the opened file, kept open for the next benchmarks.
grid::CGridCtrl* openProgramGrid() {
  Fixture& f = fixture();
  // Reuses a program that is already open, so the sort and copy benchmarks share one grid and do
  // not pay for opening it again.
  for (platform::Document* document : f.app->FindTemplate(105)->GetDocuments())
    if (grid::CGridCtrl* grid = gridOf(document)) return grid;
  f.closeAll();
  return gridOf(f.app->OpenDocumentFile(f.apr));
}

// Leaves out row 0, so entry i of the list is grid row i + 1.
QStringList columnTexts(grid::CGridCtrl* grid, int col) {
  QStringList texts;
  for (int row = 1; row < grid->GetRowCount(); ++row) texts << grid->GetItemText(row, col);
  return texts;
}

void BM_SortGrid(benchmark::State& state) {
  grid::CGridCtrl* grid = openProgramGrid();
  bool ascending = true;
  for (auto _ : state) {
    grid->SortItems(1, ascending);
    // Turns the direction round each time; otherwise every iteration after the first would sort
    // rows already in the requested order.
    ascending = !ascending;
  }
}
BENCHMARK(BM_SortGrid)->Unit(benchmark::kMillisecond);

void BM_SortGrid_StableSortOfTexts(benchmark::State& state) {
  const QStringList texts = columnTexts(openProgramGrid(), 1);
  bool ascending = true;
  for (auto _ : state) {
    state.PauseTiming();
    QStringList copy = texts;
    // QStringList shares its data until it is written to. Detaching here puts the copying of the
    // list in the paused part instead of inside the sort.
    copy.detach();
    state.ResumeTiming();
    if (ascending)
      std::stable_sort(copy.begin(), copy.end());
    else
      std::stable_sort(copy.begin(), copy.end(), std::greater<>());
    ascending = !ascending;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_SortGrid_StableSortOfTexts)->Unit(benchmark::kMillisecond);

void BM_SelectAllCopy(benchmark::State& state) {
  grid::CGridCtrl* grid = openProgramGrid();
  for (auto _ : state) {
    grid->SelectAllCells();
    benchmark::DoNotOptimize(grid->CopyTextFromGrid());
  }
}
BENCHMARK(BM_SelectAllCopy)->Unit(benchmark::kMillisecond);

void BM_SelectAllCopy_JoinRows(benchmark::State& state) {
  grid::CGridCtrl* grid = openProgramGrid();
  // Both columns are fetched before the loop, so only the joining of the texts is timed.
  const QStringList program = columnTexts(grid, 1);
  const QStringList comments = columnTexts(grid, 2);
  for (auto _ : state) {
    QString text;
    for (qsizetype i = 0; i < program.size(); ++i) {
      // Put before every row but the first, so three rows get two line breaks and none trails at
      // the end.
      if (i > 0) text += QStringLiteral("\r\n");
      text += program[i];
      text += u'\t';
      text += comments[i];
    }
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_SelectAllCopy_JoinRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Runs without a display unless the caller has chosen a platform; this must be set before
  // QApplication reads it.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The documents and their windows go before the application object.
  if (fixtureSlot()) fixtureSlot()->closeAll();
  fixtureSlot().reset();
  // The registered dialogs were a member of the fixture destroyed above, so the pointer to them
  // must not stay behind.
  platform::setUserDialogs(nullptr);
  return 0;
}
