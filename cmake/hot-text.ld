/* Inserted into lld's default layout for the executables with a hot-code order
   (cmake/layout.cmake). It puts the start-up stub (.init), the lazy-binding stubs (.plt) and
   .fini before .text instead of after it: both run at every start, and behind the cold code
   they would keep a window of it resident. Only the order and the addresses of these output
   sections change.
   The hot block is not aligned to the kernel's 64 KiB fault-around windows: that would take
   a 64 KiB alignment of the code segment, which the kernel keeps in the load address, and so
   4 bits of the executable's address randomisation, for about 44 KiB of resident code. */
SECTIONS {
  .init : { KEEP(*(SORT_NONE(.init))) }
  .plt : { *(.plt) *(.iplt) }
  .plt.got : { *(.plt.got) }
  .fini : { KEEP(*(SORT_NONE(.fini))) }
} INSERT BEFORE .text;
