// Start-up shared by every fuzz target: the Qt application object the readers
// may need (text codecs, fonts), on the offscreen platform so no display is
// needed.

#include <QtGlobal>
#ifdef KALVORIN_FUZZ_GUI
#include <QApplication>
using FuzzApplication = QApplication;
#else
#include <QCoreApplication>
using FuzzApplication = QCoreApplication;
#endif

#include <memory>

#ifdef KALVORIN_LSAN_SUPPRESSIONS
// LeakSanitizer's defaults for this program (LSAN_OPTIONS still wins): the
// leaks Qt keeps to the end on purpose are no finding of a target. They are
// told by the Qt functions on their stacks, which only the slow unwinder
// finds (Qt has no frame pointers); only targets that draw need it.
#ifdef KALVORIN_FUZZ_GUI
#define KALVORIN_LSAN_STACKS ":fast_unwind_on_malloc=0"
#else
#define KALVORIN_LSAN_STACKS ""
#endif
extern "C" const char* __lsan_default_options() {
  return "suppressions=" KALVORIN_LSAN_SUPPRESSIONS KALVORIN_LSAN_STACKS;
}
#endif

std::unique_ptr<QCoreApplication> makeFuzzApplication(int& argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return std::make_unique<FuzzApplication>(argc, argv);
}

#ifdef KALVORIN_LIBFUZZER_BUILD
// libFuzzer ends the process with exit(), past the point where the
// application could be destroyed in order, so it is kept to the end on
// purpose, with the argument count it refers to.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static int appArgc = *argc;
  static std::unique_ptr<QCoreApplication> app = makeFuzzApplication(appArgc, *argv);
  return 0;
}
#endif
