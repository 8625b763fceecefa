// The small file layer used by the screen-library reader and the forms engine: raw file
// handles, one program-wide error number that the caller inspects after each operation,
// the file-name test used before a memo is saved, and the loader of saved-memory images.
// Handles are POSIX descriptors; failures are mapped onto the layer's DOS-era error
// numbers (0 success, 53 not found, 62 short read, ...) so callers keep their rules.
#pragma once

#include <cstdint>
#include <string>

namespace console {

// Every operation here except dosError, dosErrorCode, setDosError and validFileName
// clears the error number when it starts and sets it on failure.
int16_t fileExists(const std::string& name);                 // -1 found, else 0
void fileOpen(const std::string& name, int16_t& handle);    // for reading; -1 on failure
void fileClose(int16_t handle);                              // handles 0-4 refused (52)
void fileSeek(int16_t handle, int32_t offset);               // absolute offset
void fileReadString(int16_t handle, std::string& text);      // text.size() bytes
void fileReadInto(int16_t handle, void* variable, uint16_t count);
void fileReadFar(int16_t handle, void* buffer, uint16_t count);
// The next line, reading at most buffer.size() bytes at once; buffer is scratch space
// whose length sets that limit (its contents are overwritten).
std::string fileReadLine(int16_t handle, std::string& buffer);
int32_t fileSize(const std::string& name);                   // -1 on failure
// Skips the 7-byte header and copies the rest of the file, at most 65535 bytes and at
// most capacity bytes, to destination.
void loadImageFile(const std::string& name, void* destination, uint32_t capacity);

int16_t dosError();                  // -1 when the error number is not 0
int16_t dosErrorCode();              // the error number
void setDosError(int16_t n);
int16_t dosVersion();                // 500; clears the error number
int16_t validFileName(const std::string& name);  // -1 acceptable, else 0

// The mapping onto error numbers, exposed so that each row can be checked.
int16_t errorNumberForDosCode(int16_t dosCode);        // DOS call error codes
int16_t errorNumberForCriticalCode(int16_t critical);  // critical-error codes
int16_t errorNumberForErrno(int err);                  // what a POSIX call reported

}  // namespace console
