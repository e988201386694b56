#include "platform/posix/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace syllabra {
namespace {

struct ErrnoRow {
  int error;
  bool directory_missing;
  DosNumber expected;
};

// Every errno with a DOS counterpart, and ones without: those keep their
// own number and have no counterpart, also where the number is one that has
// a report text (ENODATA 61 is not a full disk, EPROTO 71 no drive).
TEST(DosNumberForErrno, MapsEveryCodeWithACounterpartAndPassesTheOthersOn) {
  const ErrnoRow rows[] = {
      {ENOENT, false, {53, true}},      {ENOENT, true, {76, true}},
      {ENOTDIR, false, {76, true}},     {EACCES, false, {75, true}},
      {EPERM, false, {75, true}},       {EISDIR, false, {75, true}},
      {EROFS, false, {75, true}},       {EMFILE, false, {67, true}},
      {ENFILE, false, {67, true}},      {ENOSPC, false, {61, true}},
      {EDQUOT, false, {61, true}},      {EFBIG, false, {61, true}},
      {EIO, false, {72, true}},         {ENAMETOOLONG, false, {64, true}},
      {ELOOP, false, {64, true}},       {EBADF, false, {52, true}},
      {ENXIO, false, {68, true}},       {ENODEV, false, {68, true}},
      {EPIPE, false, {EPIPE, false}},   {ENODATA, false, {ENODATA, false}},
      {EPROTO, false, {EPROTO, false}}, {EOVERFLOW, false, {EOVERFLOW, false}},
      {EINVAL, false, {EINVAL, false}}, {127, false, {127, false}},
  };
  for (const ErrnoRow& row : rows) {
    SCOPED_TRACE(row.error);
    EXPECT_EQ(DosNumberForErrno(row.error, row.directory_missing), row.expected);
  }
}

TEST(PosixError, CarriesTheOperationThePathAndStrerrorsWords) {
  const FatalError error = PosixError(ENOENT, true, HostOperation::kCreate, "out/medical.EXS");
  EXPECT_EQ(error.number(), 76);
  EXPECT_EQ(error.kind(), ErrorKind::kHostFailure);
  const HostFailure& failure = error.host_failure();
  EXPECT_EQ(failure.code, ENOENT);
  EXPECT_TRUE(failure.has_counterpart);
  EXPECT_EQ(failure.operation, HostOperation::kCreate);
  EXPECT_EQ(failure.path, "out/medical.EXS");
  EXPECT_EQ(failure.words, std::strerror(ENOENT));

  const FatalError pipe = PosixError(EPIPE, false, HostOperation::kWriteOutput, {});
  EXPECT_EQ(pipe.number(), EPIPE);
  EXPECT_FALSE(pipe.host_failure().has_counterpart);
  EXPECT_EQ(pipe.host_failure().words, "Broken pipe");
}

}  // namespace
}  // namespace syllabra
