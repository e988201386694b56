#ifndef COMPILE_PLATFORM_HOST_ERROR_H_
#define COMPILE_PLATFORM_HOST_ERROR_H_

namespace syllabra {

// The error number a host's failure code is reported under.
struct DosNumber {
  int number = 0;
  // False for a code without a DOS counterpart: it is then reported under
  // its own number, and without text.
  bool has_counterpart = false;

  friend bool operator==(const DosNumber&, const DosNumber&) = default;
};

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_HOST_ERROR_H_
