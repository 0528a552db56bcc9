// Loads libsped-rotinas.so as another program would and calls the four
// exported routines through dlsym.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

using CgcCpfValidoFn = int (*)(const char*);
using DesFn = char* (*)(char*);
using TextoFn = const char* (*)(const char*);

// Matches the C signatures of the exported routines: a validator returning int, an in-place editor
// returning its argument, and two text converters returning a pointer the routine owns.
struct Rotinas {
    CgcCpfValidoFn cgcCpfValido;
    DesFn des;
    TextoFn desFormata;
    TextoFn formata;
};

// A missing symbol records a non-fatal failure with dlerror's text and still returns the null
// pointer. Carregar then fills all four fields, and ConfereRotinas checks them together.
template <class Fn>
Fn Simbolo(void* biblioteca, const char* nome) {
    void* endereco = dlsym(biblioteca, nome);
    EXPECT_NE(endereco, nullptr) << nome << ": " << dlerror();
    return reinterpret_cast<Fn>(endereco);
}

Rotinas Carregar(void* biblioteca) {
    return {Simbolo<CgcCpfValidoFn>(biblioteca, "CgcCpfValido"), Simbolo<DesFn>(biblioteca, "des"),
            Simbolo<TextoFn>(biblioteca, "desFormataCGCCPF"), Simbolo<TextoFn>(biblioteca, "formataCGCCPF")};
}

void ConfereRotinas(const Rotinas& r) {
    // This is fatal, so no routine is ever called through a null pointer.
    ASSERT_TRUE(r.cgcCpfValido && r.des && r.desFormata && r.formata);

    EXPECT_NE(r.cgcCpfValido("111.444.777-35"), 0);
    EXPECT_NE(r.cgcCpfValido("11.222.333/0001-81"), 0);
    EXPECT_EQ(r.cgcCpfValido("111.444.777-36"), 0);
    EXPECT_EQ(r.cgcCpfValido(""), 0);
    // A null text is rejected the same way as an empty one.
    EXPECT_EQ(r.cgcCpfValido(nullptr), 0);

    char buffer[] = "12.345-6";
    // des strips non-digits in place and returns the same pointer it was given; for null it
    // returns null.
    EXPECT_EQ(r.des(buffer), buffer);
    EXPECT_STREQ(buffer, "123456");
    char vazio[] = "";
    EXPECT_EQ(r.des(vazio), vazio);
    EXPECT_STREQ(vazio, "");
    EXPECT_EQ(r.des(nullptr), nullptr);

    EXPECT_STREQ(r.desFormata("11.222.333/0001-81"), "11222333000181");
    EXPECT_STREQ(r.desFormata(nullptr), "");
    EXPECT_STREQ(r.formata("12345678901"), "123.456.789-01");
    EXPECT_STREQ(r.formata("11222333000181"), "11.222.333/0001-81");
    // A text that is neither 11 nor 14 digits comes back as its digits, unpunctuated.
    EXPECT_STREQ(r.formata("123"), "123");
    EXPECT_STREQ(r.formata(nullptr), "");

    // Each function keeps its own result until its next call on the thread.
    const char* digitos = r.desFormata("1.2.3");
    // This call between the two checks shows that formata does not overwrite the buffer of
    // desFormata.
    const char* pontuado = r.formata("12345678901");
    EXPECT_STREQ(digitos, "123");
    EXPECT_STREQ(pontuado, "123.456.789-01");

    // ...and other threads do not touch it.
    std::thread outra([&r] { EXPECT_STREQ(r.desFormata("9-9"), "99"); });
    outra.join();
    // The other thread's call left this thread's result intact, so the buffer is per thread as
    // well as per function.
    EXPECT_STREQ(digitos, "123");
}

#ifdef SPED_ROTINAS_SO
TEST(RotinasExportadas, BibliotecaCompartilhada) {
    // RTLD_NOW resolves every symbol at load time, so unresolved dependencies fail here.
    // RTLD_LOCAL keeps the library's symbols out of the global scope.
    void* biblioteca = dlopen(SPED_ROTINAS_SO, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(biblioteca, nullptr) << dlerror();
    ConfereRotinas(Carregar(biblioteca));
    // Nothing else of ours is reachable by name.
    EXPECT_EQ(dlsym(biblioteca, "_ZN4sped12CgcCpfValidoESt17basic_string_viewIcSt11char_traitsIcEE"), nullptr);
    dlclose(biblioteca);
}
#else
TEST(RotinasExportadas, Executavel) {
    // A null path gives the handle of the running program, so the same checks run against the
    // routines exported by the test executable itself.
    void* programa = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(programa, nullptr) << dlerror();
    ConfereRotinas(Carregar(programa));
}
#endif

}  // namespace
