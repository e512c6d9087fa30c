/* Cartridge ROM, external work RAM for data, internal work RAM for the stacks. */
OUTPUT_FORMAT("elf32-littlearm")
OUTPUT_ARCH(arm)
ENTRY(start_vector)

MEMORY {
    ROM (rx) : ORIGIN = 0x08000000, LENGTH = 32M
    EWRAM (rwx) : ORIGIN = 0x02000000, LENGTH = 256K
    IWRAM (rwx) : ORIGIN = 0x03000000, LENGTH = 32K
}

/* Internal work RAM holds the stacks and nothing else: no section is placed there. */
__sp_usr = 0x03007F00;
__sp_irq = 0x03007FA0;
ASSERT(__sp_usr > ORIGIN(IWRAM) && __sp_irq > __sp_usr && __sp_irq <= ORIGIN(IWRAM) + LENGTH(IWRAM),
       "the stacks must lie in internal work RAM")

/* Explicit segments: the ROM bytes, the data's ROM copy (loaded at its ROM address), the data in RAM. */
PHDRS {
    rom PT_LOAD FLAGS(5);
    data PT_LOAD FLAGS(6);
    bss PT_LOAD FLAGS(6);
}

SECTIONS {
    .text 0x08000000 : {
        KEEP(*(.crt0))
        *(.text .text.* .gnu.linkonce.t.*)
        *(.glue_7 .glue_7t .vfp11_veneer .v4_bx)
    } >ROM :rom

    .rodata : {
        *(.rodata .rodata.* .gnu.linkonce.r.*)
    } >ROM :rom

    .ARM.exidx : {
        *(.ARM.exidx* .gnu.linkonce.armexidx.*)
    } >ROM :rom

    .data : ALIGN(4) {
        __ram_data_start = .;
        *(.data.bible)
        *(.data.book_no)
        *(.data.bible_guess)
        *(.data.bible_hint)
        *(.data .data.* .gnu.linkonce.d.*)
        . = ALIGN(4);
        __CTOR_LIST__ = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array))
        KEEP(*(SORT(.ctors.*)))
        KEEP(*(.ctors))
        __CTOR_END__ = .;
        __DTOR_LIST__ = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.fini_array.*)))
        KEEP(*(.fini_array))
        KEEP(*(SORT(.dtors.*)))
        KEEP(*(.dtors))
        __DTOR_END__ = .;
        . = ALIGN(4);
        __ram_data_end = .;
    } >EWRAM AT>ROM :data
    __rom_data_start = LOADADDR(.data);

    /* Code or data asked into internal work RAM would land here, and fail the check below. */
    .iwram (NOLOAD) : {
        KEEP(*(.iwram .iwram.* .iwram_code .iwram_data))
    } >IWRAM :NONE

    .bss __ram_data_end (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* .gnu.linkonce.b.*)
        *(COMMON)
        . = ALIGN(4);
        __bss_end = .;
    } >EWRAM :bss
    end = __bss_end;
    _end = __bss_end;
    __heap_end = ORIGIN(EWRAM) + LENGTH(EWRAM);
    ASSERT(__bss_end <= __heap_end, "data and heap must fit external work RAM")
    ASSERT(SIZEOF(.iwram) == 0, "only the stacks may lie in internal work RAM")
}
