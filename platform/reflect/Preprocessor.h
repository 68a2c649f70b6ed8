// A variadic for-each for the declaration macros: applies a macro to up to 256 arguments.
#pragma once

#define PR_PARENS ()
#define PR_EXPAND(...) PR_EXPAND4(PR_EXPAND4(PR_EXPAND4(PR_EXPAND4(__VA_ARGS__))))
#define PR_EXPAND4(...) PR_EXPAND3(PR_EXPAND3(PR_EXPAND3(PR_EXPAND3(__VA_ARGS__))))
#define PR_EXPAND3(...) PR_EXPAND2(PR_EXPAND2(PR_EXPAND2(PR_EXPAND2(__VA_ARGS__))))
#define PR_EXPAND2(...) PR_EXPAND1(PR_EXPAND1(PR_EXPAND1(PR_EXPAND1(__VA_ARGS__))))
#define PR_EXPAND1(...) __VA_ARGS__

// PR_FOR_EACH(m, ctx, a, b, c) expands to m(ctx, a) m(ctx, b) m(ctx, c).
#define PR_FOR_EACH(macro, ctx, ...) __VA_OPT__(PR_EXPAND(PR_FOR_EACH_HELPER(macro, ctx, __VA_ARGS__)))
#define PR_FOR_EACH_HELPER(macro, ctx, a1, ...) \
    macro(ctx, a1) __VA_OPT__(PR_FOR_EACH_AGAIN PR_PARENS(macro, ctx, __VA_ARGS__))
#define PR_FOR_EACH_AGAIN() PR_FOR_EACH_HELPER
