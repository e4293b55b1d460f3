/* Inserted into lld's default layout for the executables with a hot-code order
   (cmake/layout.cmake). It puts the start-up stub (.init), the lazy-binding stubs (.plt) and
   .fini before .text instead of after it: both run at every start, and behind the cold code
   they would keep a window of it resident. And it starts them, and so the hot functions
   that lead .text, on a 64 KiB boundary: the kernel maps code in 64 KiB windows, and with
   the segments' alignment of 64 KiB (-z max-page-size) the load address keeps that boundary,
   so the hot code fills whole windows instead of straddling one more at each end. Only the
   order and the addresses of these output sections change. */
SECTIONS {
  .init : ALIGN(0x10000) { KEEP(*(SORT_NONE(.init))) }
  .plt : { *(.plt) *(.iplt) }
  .plt.got : { *(.plt.got) }
  .fini : { KEEP(*(SORT_NONE(.fini))) }
} INSERT BEFORE .text;
