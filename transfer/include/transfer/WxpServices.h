#pragma once
// What the WXP engine needs of the program beyond the services every engine
// shares (EngineServices.h): the WXP sources of a send (the code editor,
// the designer's preview, the WXP parameter view, the register and
// text-register views with their first register number), the name dialog,
// the run state of a program started from an editor, the application's
// parameters per set and the first register number of the next register
// view. The program's adapters are in QtWxpServices.h; tests use fakes.

#include "transfer/WxpTables.h"

#include <QString>

#include <optional>

namespace transfer {

// A program the active view offers for a send.
struct WxpProgramSource {
  QString name;   // the child's title without a trailing ".mpr", or PREVIEW-HMI
  QString text;
  bool preview = false;  // the designer's preview program
};

// The screen designer's view offers its screen to the preview through this
// interface (it derives from it); the engine builds the preview program
// around the text. transfer/ does not know the designer itself.
class ScreenPreviewSource {
 public:
  virtual ~ScreenPreviewSource() = default;
  // The screen text of the view's document, generated without comments.
  virtual QString PreviewScreenText() const = 0;
};

class WxpSources {
 public:
  virtual ~WxpSources() = default;
  // The active view's program: a WXP code editor (its text without
  // comments), or, unless ignoreDesigner, a screen designer's preview;
  // nothing otherwise (the send asks for files).
  virtual std::optional<WxpProgramSource> ActiveProgram(bool ignoreDesigner) = 0;
  // The active WXP parameter view's set commands (its cell edit ended
  // first) and comment-block count; nothing when it is no such view.
  virtual std::optional<ApmFile> ActiveParameters() = 0;
  // The active register (text-register) view's values, first register
  // number and title-derived name; nothing when it is no such view.
  virtual std::optional<RegisterContent> ActiveRegisters(bool textRegisters) = 0;
  // The name dialog (program or register wording); nothing on Cancel.
  virtual std::optional<QString> AskName(const QString& proposed, bool registerWording) = 0;
  // The application's parameters per axis set.
  virtual int ParametersPerSet() const = 0;
  // The number the next register or text-register view's first row has,
  // minus 1.
  virtual void SetFirstRegister(int offset) = 0;
};

}  // namespace transfer
