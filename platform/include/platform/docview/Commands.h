#pragma once
// Commands by numeric id. Every window of the document/view layer is a
// command target with its own table of handlers; the main frame routes a
// command along active view -> document -> child frame -> main frame ->
// application and runs the first handler it finds. Update handlers decide
// whether a menu item is enabled and checked.

#include <functional>
#include <map>
#include <optional>

namespace platform {

// Commands of the layer itself.
namespace cmd {
inline constexpr int FileNew = 57600;
inline constexpr int FileOpen = 57601;
inline constexpr int FileClose = 57602;
inline constexpr int FileSave = 57603;
inline constexpr int FileSaveAs = 57604;
inline constexpr int FileMruFirst = 57616;  // recent file n is FileMruFirst + n - 1
inline constexpr int WindowArrange = 57649;
inline constexpr int WindowCascade = 57650;
inline constexpr int WindowTileHorz = 57651;
// The open windows listed in the Windows menu: window n (from 1, in the
// order they were opened) is WindowFirstChild + n - 1.
inline constexpr int WindowFirstChild = 65280;
inline constexpr int WindowLastChild = 65535;
inline constexpr int AppExit = 57665;
// The standard print and edit commands every document window offers.
inline constexpr int FilePrintSetup = 57606;
inline constexpr int FilePrint = 57607;
inline constexpr int FilePrintDirect = 57608;
inline constexpr int FilePrintPreview = 57609;
inline constexpr int EditCopy = 57634;
inline constexpr int EditCut = 57635;
inline constexpr int EditPaste = 57637;
inline constexpr int EditSelectAll = 57642;
inline constexpr int EditUndo = 57643;
inline constexpr int EditRedo = 57644;
}  // namespace cmd

// The state an update handler gives one command.
class CmdUI {
 public:
  explicit CmdUI(int id) : m_id(id) {}
  int id() const { return m_id; }
  void Enable(bool on = true) { m_enabled = on; }
  void SetCheck(bool on = true) { m_checked = on; }
  bool enabled() const { return m_enabled; }
  // Unset while no handler spoke about the check mark.
  std::optional<bool> checked() const { return m_checked; }

 private:
  int m_id;
  bool m_enabled = true;
  std::optional<bool> m_checked;
};

class CommandMap {
 public:
  using Handler = std::function<void()>;
  using RangeHandler = std::function<void(int id)>;
  using UpdateHandler = std::function<void(CmdUI&)>;

  void on(int id, Handler handler);
  void onRange(int first, int last, RangeHandler handler);
  void onUpdate(int id, UpdateHandler handler);
  void onUpdateRange(int first, int last, UpdateHandler handler);

  bool handles(int id) const;
  bool hasUpdate(int id) const;
  // Runs the handler of id; false when there is none. The handler may
  // destroy the target that owns this map.
  bool execute(int id) const;
  // Runs the update handler of id; false when there is none.
  bool update(CmdUI& ui) const;

 private:
  struct Range {
    int last;
    RangeHandler handler;
  };
  struct UpdateRange {
    int last;
    UpdateHandler handler;
  };
  const RangeHandler* findRange(int id) const;
  const UpdateHandler* findUpdate(int id) const;

  std::map<int, Handler> m_handlers;
  std::map<int, Range> m_ranges;  // by first id
  std::map<int, UpdateHandler> m_updates;
  std::map<int, UpdateRange> m_updateRanges;  // by first id
};

class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  CommandMap& Commands() { return m_commands; }
  const CommandMap& Commands() const { return m_commands; }

 private:
  CommandMap m_commands;
};

}  // namespace platform
