#pragma once
// A controller stand-in that costs next to nothing: it answers every frame
// (anything up to ETX) at once with one fixed answer frame, on a
// pseudo-terminal or on a loopback TCP port. Against it the link's own cost
// per transaction shows, and raw loops measure the floor.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

namespace linkbench {

class MinimalPeer {
 public:
  // The answer to every frame: STX ACK "0" ETX.
  static const QByteArray& Answer();

  MinimalPeer() = default;
  ~MinimalPeer();
  MinimalPeer(const MinimalPeer&) = delete;
  MinimalPeer& operator=(const MinimalPeer&) = delete;

  // The device path to open (empty on failure).
  QString StartPty();
  // The loopback port listened on (0 on failure).
  quint16 StartTcp();

 private:
  void Serve();

  int m_listenFd = -1;
  int m_ptyMaster = -1;
  int m_ptySlave = -1;  // kept open so the terminal outlives every close
  int m_wake[2] = {-1, -1};
  std::atomic<bool> m_running{false};
  std::thread m_thread;
};

// The floor: blocking loops of write, then read until ETX, with nothing in
// between. Each returns false when the peer does not answer.
class RawTermiosLoop {
 public:
  explicit RawTermiosLoop(const QString& path);
  ~RawTermiosLoop();
  bool Transact(const QByteArray& frame);

 private:
  int m_fd = -1;
  char m_buffer[4096];
};

class RawSocketLoop {
 public:
  explicit RawSocketLoop(quint16 port);
  ~RawSocketLoop();
  bool Transact(const QByteArray& frame);

 private:
  int m_fd = -1;
  char m_buffer[4096];
};

}  // namespace linkbench
