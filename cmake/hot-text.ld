/* Puts the start-up stub (.init), the lazy-binding stubs (.plt) and .fini before .text
   instead of after it, so that they share their pages with the hot functions that lead
   .text (cmake/layout.cmake). Both run at every start: behind the cold code they would keep
   a window of it resident. Only the order of these output sections changes. */
SECTIONS {
  .init : { KEEP(*(SORT_NONE(.init))) }
  .plt : { *(.plt) *(.iplt) }
  .plt.got : { *(.plt.got) }
  .fini : { KEEP(*(SORT_NONE(.fini))) }
} INSERT BEFORE .text;
