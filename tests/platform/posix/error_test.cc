/*
 * Checks the step from a POSIX errno to a DOS error number, first as a bare mapping driven by a
 * table, then through the whole FatalError built from it. That error reports the mapped number and
 * keeps the raw errno, the operation, the path and the system's words in its host failure.
 */
#include "platform/posix/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace syllabra {
namespace {

struct ErrnoRow {
  int error;
  // Only ENOENT is tried with both values, giving 53 for a file and 76 for a directory; the other
  // rows pass kFile.
  MissingEntry missing;
  // The flag tells equal numbers apart: on Linux ENOSPC gives {61, true} and ENODATA {61, false}.
  DosNumber expected;
};

// Every errno with a DOS counterpart, and ones without: those keep their
// own number and have no counterpart, also where the number is one that has
// a report text (ENODATA 61 is not a full disk, EPROTO 71 no drive).
TEST(DosNumberForErrno, MapsEveryCodeWithACounterpartAndPassesTheOthersOn) {
  constexpr MissingEntry kFile = MissingEntry::kFile;
  constexpr MissingEntry kDirectory = MissingEntry::kDirectory;
  const ErrnoRow rows[] = {
      {ENOENT, kFile, {53, true}},      {ENOENT, kDirectory, {76, true}},
      {ENOTDIR, kFile, {76, true}},     {EACCES, kFile, {75, true}},
      {EPERM, kFile, {75, true}},       {EISDIR, kFile, {75, true}},
      {EROFS, kFile, {75, true}},       {EMFILE, kFile, {67, true}},
      {ENFILE, kFile, {67, true}},      {ENOSPC, kFile, {61, true}},
      {EDQUOT, kFile, {61, true}},      {EFBIG, kFile, {61, true}},
      {EIO, kFile, {72, true}},         {ENAMETOOLONG, kFile, {64, true}},
      {ELOOP, kFile, {64, true}},       {EBADF, kFile, {52, true}},
      {ENXIO, kFile, {68, true}},       {ENODEV, kFile, {68, true}},
      {EPIPE, kFile, {EPIPE, false}},   {ENODATA, kFile, {ENODATA, false}},
      {EPROTO, kFile, {EPROTO, false}}, {EOVERFLOW, kFile, {EOVERFLOW, false}},
      {EINVAL, kFile, {EINVAL, false}}, {127, kFile, {127, false}},
  };
  for (const ErrnoRow& row : rows) {
    // EXPECT_EQ does not stop the loop, so the trace names the errno of each failing row.
    SCOPED_TRACE(row.error);
    EXPECT_EQ(DosNumberForErrno(row.error, row.missing), row.expected);
  }
}

TEST(PosixError, CarriesTheOperationThePathAndStrerrorsWords) {
  const FatalError error =
      PosixError(ENOENT, MissingEntry::kDirectory, HostOperation::kCreate, "out/medical.EXS");
  // ENOENT with kDirectory gives 76; kFile would give 53.
  EXPECT_EQ(error.number(), 76);
  EXPECT_EQ(error.kind(), ErrorKind::kHostFailure);
  const HostFailure& failure = error.host_failure();
  EXPECT_EQ(failure.code, ENOENT);
  EXPECT_TRUE(failure.has_counterpart);
  EXPECT_EQ(failure.operation, HostOperation::kCreate);
  EXPECT_EQ(failure.path, "out/medical.EXS");
  EXPECT_EQ(failure.words, std::strerror(ENOENT));

  // EPIPE has no counterpart, so number() is the errno itself.
  const FatalError pipe = PosixError(EPIPE, MissingEntry::kFile, HostOperation::kWriteOutput, {});
  EXPECT_EQ(pipe.number(), EPIPE);
  EXPECT_FALSE(pipe.host_failure().has_counterpart);
  EXPECT_EQ(pipe.host_failure().words, "Broken pipe");
}

}  // namespace
}  // namespace syllabra
