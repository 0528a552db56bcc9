#pragma once
/*
 * The routines this program exports by name for other programs to call:
 * libsped-rotinas.so and the executables export exactly these four symbols.
 * Text is single-byte Windows-1252, zero-terminated. None of them fails for any
 * text; a NULL text counts as an empty one.
 */
#ifdef __cplusplus
extern "C" {
#endif

/* Non-zero when the digits of text form an 11-digit CPF or a 14-digit CNPJ with
   correct check digits; 0 otherwise (also for an empty text). */
__attribute__((visibility("default"))) int CgcCpfValido(const char* text);

/* Removes, in place, every character other than '0' to '9' from the buffer and
   returns the buffer; NULL gives NULL. */
__attribute__((visibility("default"))) char* des(char* buffer);

/* The two functions below return a text owned by the calling thread: it stays
   valid until the next call of the SAME function on the SAME thread, which
   overwrites it. Copy it before calling again; never free it. */

/* The digits of text. */
__attribute__((visibility("default"))) const char* desFormataCGCCPF(const char* text);

/* The digits of text punctuated as a CPF (999.999.999-99) when there are 11, as
   a CNPJ (99.999.999/9999-99) when there are 14; otherwise the bare digits. */
__attribute__((visibility("default"))) const char* formataCGCCPF(const char* text);

#ifdef __cplusplus
}
#endif
