/*
 * Runs the synthesiser in a forked child and talks to it over a socket pair in small framed
 * messages. start() forks and waits for the child to say it is ready; open_fd() then passes the
 * output's descriptor and waits for an answer, while track bytes and MIDI files are sent without
 * one. finish() asks for the report, reads the two messages that end the talk and reaps the child.
 * A closed socket is how either side learns that the other has gone, and the first failed send
 * stops all later ones.
 */
#include "formats/sound/sound_process.hpp"

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <new>

#include "formats/sound/midi_file_player.hpp"

namespace nuvor {

namespace {

// Each message is its kind, its length (4 bytes, host order) and its bytes;
// a descriptor rides along with 'O' and 'M'.
constexpr char kReady = 'R';    // child: the SoundFont is loaded; or a problem
constexpr char kProblem = 'P';  // child: what went wrong
constexpr char kOpen = 'O';     // parent: the output's descriptor, encoding, software
constexpr char kTrack = 'T';    // parent: bytes of the MIDI track
constexpr char kFile = 'M';     // parent: the descriptor of a whole MIDI file
constexpr char kFinish = 'F';   // parent: render the rest and close
constexpr char kReport = 'D';   // child: the report of the finished file

// Crosses the socket as raw bytes, padding included. That works because both ends are the same
// program, split by fork, and so agree on its layout.
struct WireReport {
  std::int64_t frames;
  float peak;
  std::int64_t limited;
  std::uint8_t written;
};

// Repeats until all is sent, as a stream socket may take only part. MSG_NOSIGNAL turns a dead peer
// into an error here instead of a SIGPIPE that would end the process.
bool send_all(int socket, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(socket, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// False also when the peer closes before `size` bytes have come, since recv then returns 0. A size
// of 0 succeeds without reading.
bool receive_all(int socket, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::recv(socket, data, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The head of a message, with a descriptor when `fd` is not -1.
bool send_head(int socket, char kind, std::uint32_t length, int fd) {
  char head[5];
  head[0] = kind;
  std::memcpy(head + 1, &length, sizeof length);
  if (fd < 0) return send_all(socket, head, sizeof head);
  struct iovec part {
    head, sizeof head
  };
  // The kernel reads a cmsghdr from this buffer, so it needs that type's alignment, which a plain
  // char array does not promise.
  alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  struct msghdr message {};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  struct cmsghdr* rights = CMSG_FIRSTHDR(&message);
  rights->cmsg_level = SOL_SOCKET;
  rights->cmsg_type = SCM_RIGHTS;
  rights->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(rights), &fd, sizeof fd);
  ssize_t n;
  do {
    n = ::sendmsg(socket, &message, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  // The descriptor goes with these 5 bytes, so a short send counts as failure: sending the rest
  // again through this path would attach it twice.
  return n == static_cast<ssize_t>(sizeof head);
}

// The head of a message; `fd` gets a descriptor that came with it, or -1.
bool receive_head(int socket, char& kind, std::uint32_t& length, int& fd) {
  char head[5];
  struct iovec part {
    head, sizeof head
  };
  alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  struct msghdr message {};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t n;
  do {
    // MSG_CMSG_CLOEXEC marks a received descriptor close-on-exec from the start, leaving no moment
    // in which it could leak into another program.
    n = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC | MSG_WAITALL);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  // A signal can cut MSG_WAITALL short; the rest of the head is then read plainly, since the
  // descriptor came with its first bytes.
  if (n < static_cast<ssize_t>(sizeof head) &&
      !receive_all(socket, head + n, sizeof head - static_cast<std::size_t>(n)))
    return false;
  fd = -1;
  for (struct cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
      std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
  }
  kind = head[0];
  std::memcpy(&length, head + 1, sizeof length);
  return true;
}

bool send_text(int socket, char kind, const std::string& text) {
  return send_head(socket, kind, static_cast<std::uint32_t>(text.size()), -1) &&
         send_all(socket, text.data(), text.size());
}

// Matches the plain callback that play_midi_file takes; `audio` is the AudioOutput passed beside
// it.
bool still_writing(void* audio) {
  return static_cast<AudioOutput*>(audio)->writing();
}

// The child's whole life: load, then do as told until told to finish.
[[noreturn]] void serve(int socket, const AudioChoices& choices, std::uint32_t ticks_per_quarter) {
  // The fork inherited the parent's signal handlers, which are not meant to run in the child; the
  // default action simply ends it.
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal_number, SIG_DFL);
  try {
    std::string problem;
    std::unique_ptr<AudioOutput> audio = AudioOutput::prepare(choices, ticks_per_quarter, problem);
    if (!audio) {
      send_text(socket, kProblem, problem);
      ::_exit(1);
    }
    send_text(socket, kReady, {});
    std::string file_problem;
    char block[64 * 1024];
    for (;;) {
      char kind = 0;
      std::uint32_t length = 0;
      int fd = -1;
      // The parent closing its end, or dying, shows up here as a failed read, so the child does
      // not outlive it waiting for work.
      if (!receive_head(socket, kind, length, fd)) ::_exit(1);
      if (kind == kTrack) {
        while (length > 0) {
          // Passes the bytes on in pieces of at most 64 KiB, so a 1 MiB message takes 16 rounds
          // and is never held whole.
          const std::size_t n = length < sizeof block ? length : sizeof block;
          if (!receive_all(socket, block, n)) ::_exit(1);
          audio->track().write(block, n);
          length -= static_cast<std::uint32_t>(n);
        }
      } else if (kind == kOpen) {
        std::string settings(length, '\0');
        // The first byte is the encoding and the rest the software's name, so the text can't be
        // empty, though the name can.
        if (!receive_all(socket, settings.data(), length) || fd < 0 || settings.empty()) ::_exit(1);
        const auto encoding = static_cast<AudioEncoding>(settings[0]);
        // An answer goes back even on success: kProblem with an empty text means the file is open.
        send_text(socket, kProblem, audio->open_fd(fd, encoding, settings.substr(1)));
      } else if (kind == kFile) {
        if (fd < 0) ::_exit(1);
        // Kept until kFinish, because the parent does not wait for an answer to kFile.
        file_problem = play_midi_file(fd, audio->events(), &still_writing, audio.get());
        ::close(fd);
      } else if (kind == kFinish) {
        const RenderReport report = audio->finish();
        const WireReport wire{report.frames, report.peak, report.limited,
                              static_cast<std::uint8_t>(report.written ? 1 : 0)};
        send_head(socket, kReport, sizeof wire, -1);
        send_all(socket, reinterpret_cast<const char*>(&wire), sizeof wire);
        // Sent even when empty, as the parent reads a second message after the report. The _exit
        // that follows skips the exit handlers and stream buffers copied from the parent.
        send_text(socket, kProblem, file_problem);
        ::_exit(0);
      } else {
        ::_exit(1);
      }
    }
  } catch (const std::bad_alloc&) {
    send_text(socket, kProblem, "out of memory");
  }
  ::_exit(1);
}

}  // namespace

std::unique_ptr<SoundProcess> SoundProcess::start(const AudioChoices& choices,
                                                  std::uint32_t ticks_per_quarter,
                                                  std::string& problem) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    problem = std::string("can't start the synthesiser: ") + std::strerror(errno);
    return nullptr;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    problem = std::string("can't start the synthesiser: ") + std::strerror(errno);
    ::close(ends[0]);
    ::close(ends[1]);
    return nullptr;
  }
  if (child == 0) {
    ::close(ends[0]);
    // The parent's end is closed first; if the child held a copy, it would never see the socket
    // close when the parent goes. serve() does not return.
    serve(ends[1], choices, ticks_per_quarter);
  }
  ::close(ends[1]);
  // With the child's end closed on this side, a child that dies early makes the receive below fail
  // instead of wait for ever.
  std::unique_ptr<SoundProcess> process(new SoundProcess(child, ends[0], choices.rate));
  char kind = 0;
  std::string said;
  if (process->receive(kind, said) && kind == kReady) return process;
  // The child's own words come first; if it died without any, the way it ended is the reason.
  problem = kind == kProblem ? said : process->reap();
  if (problem.empty()) problem = "the synthesiser could not start";
  return nullptr;
}

// After a finish() that reaped the child, child_ is -1 and only the socket is closed. Otherwise
// the child is killed, so that reap() can't wait on one still busy rendering.
SoundProcess::~SoundProcess() {
  if (socket_ >= 0) ::close(socket_);
  if (child_ > 0) {
    ::kill(child_, SIGKILL);
    reap();
  }
}

// Once a send fails the stream may have stopped in mid-message, so failed_ stays set and nothing
// more is sent.
bool SoundProcess::send(char kind, const void* data, std::size_t size, int fd) {
  if (failed_) return false;
  if (!send_head(socket_, kind, static_cast<std::uint32_t>(size), fd) ||
      !send_all(socket_, static_cast<const char*>(data), size)) {
    failed_ = true;
  }
  return !failed_;
}

bool SoundProcess::receive(char& kind, std::string& payload) {
  std::uint32_t length = 0;
  int fd = -1;
  if (!receive_head(socket_, kind, length, fd)) return false;
  // No descriptor is expected from the child; one that came would otherwise stay open here.
  if (fd >= 0) ::close(fd);
  payload.assign(length, '\0');
  return receive_all(socket_, payload.data(), length);
}

bool SoundProcess::write(const char* data, std::size_t size) {
  // A message's length takes 32 bits: a larger piece goes in several.
  constexpr std::size_t kMostAtOnce = 1u << 20;
  while (size > 0) {
    // At most 1 MiB a message: 2.5 MiB goes as two full ones and a half.
    const std::size_t n = size < kMostAtOnce ? size : kMostAtOnce;
    if (!send(kTrack, data, n)) return false;
    data += n;
    size -= n;
  }
  return true;
}

std::string SoundProcess::open_fd(int fd, AudioEncoding encoding, const std::string& software) {
  std::string settings(1, static_cast<char>(encoding));
  settings += software;
  char kind = 0;
  std::string said;
  if (!send(kOpen, settings.data(), settings.size(), fd) || !receive(kind, said)) {
    // Set for a failed receive too, so that later sends stop at once.
    failed_ = true;
    problem_ = reap();
    return problem_.empty() ? "the synthesiser stopped" : problem_;
  }
  return said;
}

std::string SoundProcess::play_file(int midi_fd) {
  // What is wrong with the file comes with the report, from finish().
  send(kFile, nullptr, 0, midi_fd);
  return {};
}

RenderReport SoundProcess::finish() {
  RenderReport report;
  char kind = 0;
  std::string said;
  // The report must be of the exact size before it is copied into the struct; anything else counts
  // as a file not written.
  if (send(kFinish, nullptr, 0) && receive(kind, said) && kind == kReport &&
      said.size() == sizeof(WireReport)) {
    WireReport wire;
    std::memcpy(&wire, said.data(), sizeof wire);
    report.frames = wire.frames;
    report.peak = wire.peak;
    report.limited = wire.limited;
    report.written = wire.written != 0;
    if (receive(kind, said) && kind == kProblem && !said.empty()) {
      // The child did finish, but the MIDI file it played was at fault, so the sound does not
      // count as written.
      problem_ = said;
      report.written = false;
    }
  } else {
    if (kind == kProblem && !said.empty()) problem_ = said;  // the child's last word
    report.written = false;
  }
  const std::string ended = reap();
  // A reason already given is kept, as it says more than the way the child ended. Even after a
  // good report, a child that ended badly makes the file count as not written.
  if (problem_.empty()) problem_ = ended;
  if (!problem_.empty()) report.written = false;
  return report;
}

std::string SoundProcess::reap() {
  if (child_ <= 0) return {};
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(child_, &status, 0);
  } while (done < 0 && errno == EINTR);
  // The process number may be used again once the child is reaped; clearing it keeps the
  // destructor from killing a stranger and makes a second reap() return "".
  child_ = -1;
  if (done < 0) return {};
  if (WIFSIGNALED(status)) {
    const char* name = ::strsignal(WTERMSIG(status));
    return std::string("the synthesiser stopped: ") + (name != nullptr ? name : "a signal");
  }
  // An exit status other than 0 has no signal to name, so the text is general; status 0 gives "".
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) return "the synthesiser stopped";
  return {};
}

}  // namespace nuvor
