@ Cartridge header and start-up: modes and stacks, data copy, constructors, then Main.
@ The header fields below (HDR_*) can be changed with --defsym; the complement follows them.

    .syntax unified

    .ifndef HDR_TITLE_0
    .set HDR_TITLE_0, 0             @ title bytes 0-3, little-endian
    .endif
    .ifndef HDR_TITLE_1
    .set HDR_TITLE_1, 0
    .endif
    .ifndef HDR_TITLE_2
    .set HDR_TITLE_2, 0
    .endif
    .ifndef HDR_GAME_CODE
    .set HDR_GAME_CODE, 0
    .endif
    .ifndef HDR_MAKER
    .set HDR_MAKER, 0x3130          @ "01"
    .endif
    .ifndef HDR_VERSION
    .set HDR_VERSION, 0
    .endif

    @ Every byte from 0xA0 to 0xBC goes through hdr_bytes, which keeps their sum.
    .set hdr_sum, 0
    .macro hdr_bytes values:vararg
    .irp v, \values
    .byte (\v)&0xFF
    .set hdr_sum, hdr_sum+((\v)&0xFF)
    .endr
    .endm

    .macro hdr_half v
    hdr_bytes (\v), ((\v)>>8)
    .endm

    .macro hdr_word v
    hdr_bytes (\v), ((\v)>>8), ((\v)>>16), ((\v)>>24)
    .endm

    .section .crt0, "ax", %progbits
    .arm
    .global _start, rom_header, rom_header_end, start_vector

_start:
rom_header:
    b       rom_header_end
    .fill   156, 1, 0               @ logo bitmap, written by make rom LOGO=FILE

    .org    0xA0
    hdr_word HDR_TITLE_0
    hdr_word HDR_TITLE_1
    hdr_word HDR_TITLE_2
    hdr_word HDR_GAME_CODE
    hdr_half HDR_MAKER
    hdr_bytes 0x96                  @ fixed value
    hdr_bytes 0x00                  @ main unit code
    hdr_bytes 0x00                  @ device type
    hdr_bytes 0, 0, 0, 0, 0, 0, 0   @ reserved
    hdr_bytes HDR_VERSION
    .byte   (-(hdr_sum+0x19))&0xFF  @ complement check
    .byte   0, 0

    .org    0xC0
rom_header_end:
    b       start_vector
    .fill   28, 1, 0

    .org    0xE0
start_vector:
    mov     r0, #0x12               @ IRQ mode, ARM, interrupts unmasked, flags clear
    msr     cpsr_fc, r0
    ldr     sp, lit_sp_irq
    mov     r0, #0x1F               @ System mode
    msr     cpsr_fc, r0
    ldr     sp, lit_sp_usr
    add     r0, pc, #1              @ pc reads 8 ahead: the first Thumb instruction, bit 0 set
    bx      r0

    .thumb
    ldr     r0, lit_ram_data_start
    ldr     r1, lit_ram_data_end
    ldr     r2, lit_rom_data_start
    subs    r1, r1, r0
    beq     COPYe
COPYs:
    ldm     r2!, {r3}
    stm     r0!, {r3}
    subs    r1, #4
    bne     COPYs
COPYe:

    ldr     r4, lit_ctor_list
    ldr     r5, lit_ctor_end
CTORs:
    subs    r5, #4
    cmp     r5, r4
    blo     CTORe
    ldr     r0, [r5]
    bl      call_r0
    b       CTORs
CTORe:

    bl      Main

    ldr     r4, lit_dtor_list
    ldr     r5, lit_dtor_end
DTORs:
    subs    r5, #4
    cmp     r5, r4
    blo     DTORe
    ldr     r0, [r5]
    bl      call_r0
    b       DTORs
DTORe:

end_loop:
    b       end_loop

@ bl here sets lr with bit 0, so the callee returns to Thumb with bx lr.
call_r0:
    bx      r0

@ The linker symbols the start-up reads, one labelled word each.
    .align  2
lit_sp_irq:         .word __sp_irq
lit_sp_usr:         .word __sp_usr
lit_ram_data_start: .word __ram_data_start
lit_ram_data_end:   .word __ram_data_end
lit_rom_data_start: .word __rom_data_start
lit_ctor_list:      .word __CTOR_LIST__
lit_ctor_end:       .word __CTOR_END__
lit_dtor_list:      .word __DTOR_LIST__
lit_dtor_end:       .word __DTOR_END__
